// glimt-check --lsp while a user types in a large document: what one key costs the server, from
// the edit's message received to the diagnostics sent, against the word engine alone on the same
// text in the same run. The text is the mixed corpus with planted intruders, 1 MiB of UTF-8.
//
// Usage: glimt_lsp_bench [rounds]; scripts/bench-check.sh builds and runs it. Prints a Markdown
// table.
#include "Measure.h"
#include "cli/LspServer.h"
#include "core/WordCheck.h"
#include "corpus/MixedCorpus.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using glimt::lsp::Clock;
using glimt::lsp::Server;
using nlohmann::json;

constexpr std::size_t DocumentBytes = 1 << 20;
constexpr double TargetSeconds = 0.050;

std::string message(json m) {
    m["jsonrpc"] = "2.0";
    return m.dump();
}

// A server with the document open, and the bytes of what it last sent.
struct Editor {
    std::size_t sentBytes = 0;
    Server server{[this](std::string body) { sentBytes += body.size(); }};
    Clock::time_point now{};
    int version = 1;
    std::size_t line = 0;

    explicit Editor(const std::string& text) {
        server.receive(message({{"id", 1}, {"method", "initialize"}, {"params", json::object()}}),
                       now);
        server.receive(message({{"method", "initialized"}, {"params", json::object()}}), now);
        server.receive(message({{"method", "textDocument/didOpen"},
                                {"params",
                                 {{"textDocument",
                                   {{"uri", "file:///doc.txt"},
                                    {"languageId", "plaintext"},
                                    {"version", version},
                                    {"text", text}}}}}}),
                       now);
        // Half-way down, where an edit moves the most text behind it.
        for (char c : text)
            line += c == '\n';
        line /= 2;
    }

    // One key typed as the client sends it with incremental sync: a space at the start of a line
    // in the middle, then the same key deleted the next time, so the text stays the same size.
    std::string keyMessage() {
        ++version;
        const bool insert = version % 2 == 0;
        const json range = {{"start", {{"line", line}, {"character", 0}}},
                            {"end", {{"line", line}, {"character", insert ? 0 : 1}}}};
        return message({{"method", "textDocument/didChange"},
                        {"params",
                         {{"textDocument", {{"uri", "file:///doc.txt"}, {"version", version}}},
                          {"contentChanges", {{{"range", range}, {"text", insert ? " " : ""}}}}}}});
    }
    // The same key with full sync: the whole text in every change.
    std::string fullMessage(const std::string& text) {
        ++version;
        return message({{"method", "textDocument/didChange"},
                        {"params",
                         {{"textDocument", {{"uri", "file:///doc.txt"}, {"version", version}}},
                          {"contentChanges", {{{"text", text}}}}}}});
    }

    double keyAndCheck(const std::string& body) {
        return bench::timed([&] {
            server.receive(body, now);
            now += Server::QuietTime;
            server.runDue(now);
        });
    }
    double keyOnly(const std::string& body) {
        const double t = bench::timed([&] { server.receive(body, now); });
        now += Server::QuietTime;
        server.runDue(now); // not timed: the check the next key would have waited for
        return t;
    }
};

struct Row {
    std::string operation, document;
    double op, base;
    bool target;
};

void print(const std::vector<Row>& rows) {
    std::printf("| Operation | Document | glimt-check --lsp | Baseline | Baseline figure | Ratio | "
                "Target | Met |\n|---|---|---|---|---|---|---|---|\n");
    for (const Row& r : rows) {
        std::printf("| %s | %s | %.2f ms | word engine on the text | %.2f ms | %.2f× | %s | %s |\n",
                    r.operation.c_str(), r.document.c_str(), r.op * 1e3, r.base * 1e3,
                    r.op / r.base, r.target ? "≤ 50 ms" : "",
                    r.target ? (r.op <= TargetSeconds ? "yes" : "**no**") : "");
    }
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 41;
    const glimt::TextFormat utf8{glimt::Encoding::Utf8, false};
    std::vector<Row> rows;
    for (const auto& [name, density] : {std::pair{"1 MiB sparse", glimt::corpus::Sparse},
                                        std::pair{"1 MiB dense", glimt::corpus::Dense}}) {
        const std::string text = glimt::corpus::makeCorpus(DocumentBytes, 7, density).utf8;
        const auto engine = [&] {
            return bench::timed([&] {
                const auto found = glimt::words::checkWords(text, utf8);
                if (found.empty())
                    std::abort(); // the corpus plants intruders: none found is no measurement
            });
        };
        Editor incremental(text), full(text), typing(text);
        std::vector<double> a, b, c, base;
        for (int i = 0; i < rounds; ++i) {
            // The baseline and each operation take turns, so that all see the same machine.
            base.push_back(engine());
            a.push_back(incremental.keyAndCheck(incremental.keyMessage()));
            b.push_back(full.keyAndCheck(full.fullMessage(text)));
            c.push_back(typing.keyOnly(typing.keyMessage()));
        }
        const double engineMedian = bench::median(base);
        rows.push_back({"a key and the check after it, incremental sync", name, bench::median(a),
                        engineMedian, true});
        rows.push_back({"a key and the check after it, full sync", name, bench::median(b),
                        engineMedian, true});
        rows.push_back({"a key within the quiet time (no check)", name, bench::median(c),
                        engineMedian, false});
    }
    print(rows);
    return 0;
}
