// glimt-check's language server on any bytes. The first byte chooses:
//
// - even: the bytes are a stream from a client, cut into pieces of sizes the next bytes give and
//   fed to the framing and the server after a real initialize, on a clock that moves on with
//   each piece. Nothing may fail, and everything the server sends must be one JSON object of
//   JSON-RPC 2.0 whose answers carry an id and a result or an error.
// - odd: the bytes are a list of edits (where, how much, what) made to a document one after
//   the other; after each, its lines and every position in each encoding must be the ones of a
//   document read afresh from the same text.
#include "cli/LspFraming.h"
#include "cli/LspServer.h"
#include "cli/LspText.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace glimt::lsp;

namespace {

void check(bool ok) {
    if (!ok)
        std::abort();
}

void stream(std::string_view in) {
    Server server([](std::string body) {
        const nlohmann::json m = nlohmann::json::parse(body, nullptr, false);
        check(m.is_object() && m.value("jsonrpc", "") == "2.0");
        if (!m.contains("method"))
            check(m.contains("id") && (m.contains("result") != m.contains("error")));
    });
    Clock::time_point now{};
    server.receive(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{}})", now);
    server.receive(R"({"jsonrpc":"2.0","method":"initialized"})", now);
    FrameReader reader(1 << 16);
    std::string body, problem;
    while (!in.empty() && !server.exited()) {
        const std::size_t piece = std::min<std::size_t>(in.size(), 1 + std::uint8_t(in[0]) % 64);
        reader.feed(in.substr(0, piece));
        in.remove_prefix(piece);
        for (FrameReader::Status s; !server.exited() && (s = reader.next(body, problem)) !=
                                                            FrameReader::Status::NeedMore;) {
            if (s == FrameReader::Status::Message)
                server.receive(body, now);
            else
                server.unreadable(problem);
        }
        now += std::chrono::milliseconds(40);
        server.runDue(now);
        if (const auto next = server.nextCheck())
            check(*next > now);
    }
}

void edits(std::string_view in) {
    TextDocument doc;
    std::string text;
    while (in.size() >= 3) {
        const std::size_t at = std::uint8_t(in[0]) % (text.size() + 1);
        const std::size_t cut = std::min<std::size_t>(std::uint8_t(in[1]) % 8, text.size() - at);
        const std::size_t len = std::min<std::size_t>(std::uint8_t(in[2]) % 8, in.size() - 3);
        // Line breaks and a few letters of one, two and four bytes, whole: the text stays UTF-8.
        std::string with;
        for (const char c : in.substr(3, len)) {
            static const char* const pieces[] = {"\r", "\n", "\r\n", "a", "я", "😀", "\r", "\n"};
            with += pieces[std::uint8_t(c) % 8];
        }
        in.remove_prefix(3 + len);
        // Only at the start of a code point: that is where the client's positions lead.
        std::size_t b = at, e = at + cut;
        while (b > 0 && (std::uint8_t(text[b]) & 0xC0) == 0x80)
            --b;
        while (e < text.size() && (std::uint8_t(text[e]) & 0xC0) == 0x80)
            ++e;
        doc.replace(b, e, with);
        text.replace(b, e - b, with);
        check(doc.text() == text);
        const TextDocument fresh(text);
        check(doc.lineCount() == fresh.lineCount());
        for (const PositionEncoding enc :
             {PositionEncoding::Utf16, PositionEncoding::Utf32, PositionEncoding::Utf8}) {
            PositionWalk walk(doc, enc);
            for (std::size_t o = 0; o <= text.size(); ++o) {
                if (o < text.size() && (std::uint8_t(text[o]) & 0xC0) == 0x80)
                    continue;
                const Position p = doc.positionOf(o, enc);
                check(p == fresh.positionOf(o, enc));
                check(walk.at(o) == p);
                // Inside a line break (between CR and LF) a position leads to the line's end.
                if (!(o > 0 && text[o - 1] == '\r' && o < text.size() && text[o] == '\n'))
                    check(doc.offsetOf(p, enc) == o);
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::string_view in(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0)
        stream(in);
    else
        edits(in);
    return 0;
}
