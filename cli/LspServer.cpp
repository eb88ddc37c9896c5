/*
 * Keeps the text of a client's open documents, publishes the findings in them and offers edits
 * that fix these. receive parses a message and gives it to handle, which turns away malformed ones
 * and passes the rest to request, whose result is sent back, or to notification, which has no
 * answer. A change only sets the document's due time: the caller learns from nextCheck when to
 * wake and calls runDue to check. Findings hold byte offsets into the text, so they fit it only
 * when no change is waiting, and codeActions checks first if one is.
 */
#include "LspServer.h"

#include "LspFindings.h"
#include "LspText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <map>
#include <stdexcept>

#ifndef GLIMT_VERSION
// A build that does not define the version reports "0" in the answer to initialize.
#define GLIMT_VERSION "0"
#endif

namespace glimt::lsp {

using nlohmann::json;

namespace {

// JSON-RPC's error codes, and the protocol's own.
enum ErrorCode {
    ParseError = -32700,
    InvalidRequest = -32600,
    MethodNotFound = -32601,
    InvalidParams = -32602,
    InternalError = -32603,
    ServerNotInitialized = -32002,
};

// Parameters that are not what the method takes: a request is answered with InvalidParams, a
// notification with a message to the client's log.
struct BadParams : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A type of its own so that handle can answer MethodNotFound. Only request throws it; a
// notification with an unknown name is ignored.
struct UnknownMethod : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A JSON string of UTF-8 text (the client's own, or the engine's made from it).
void appendJsonString(std::string& out, std::string_view text) {
    out += '"';
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20) {
            static const char hex[] = "0123456789abcdef";
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += ch;
        }
    }
    out += '"';
}

json positionJson(Position p) {
    return {{"line", p.line}, {"character", p.character}};
}

// Returns a reference into o, valid only as long as the message is. The check comes first because
// operator[] on a const object may not be asked for a missing key. A member that is null counts as
// present here, unlike in optionalMember.
const json& member(const json& o, const char* name) {
    if (!o.is_object() || !o.contains(name))
        throw BadParams(std::string("\"") + name + "\" is missing");
    return o[name];
}

// Null and missing are the same to the caller, and something that is not an object has no members.
// This lets lookups of nested optional settings go on without throwing.
const json* optionalMember(const json& o, const char* name) {
    if (!o.is_object())
        return nullptr;
    const auto it = o.find(name);
    return it == o.end() || it->is_null() ? nullptr : &*it;
}

std::string stringAt(const json& o, const char* name) {
    const json& v = member(o, name);
    if (!v.is_string())
        throw BadParams(std::string("\"") + name + "\" is not a string");
    return v.get<std::string>();
}

std::uint32_t uintAt(const json& o, const char* name) {
    const json& v = member(o, name);
    // The parser stores whole numbers from 0 up as unsigned, so -1 and 1.5 are both refused here.
    if (!v.is_number_unsigned())
        throw BadParams(std::string("\"") + name + "\" is not a number from 0 up");
    // Clamped rather than cut to 32 bits: 4294967296 becomes 4294967295, where a plain cast would
    // turn it into 0, the start of the line or document.
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(v.get<std::uint64_t>(), UINT32_MAX));
}

Position positionAt(const json& o, const char* name) {
    const json& p = member(o, name);
    return {uintAt(p, "line"), uintAt(p, "character")};
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

const char* encodingName(PositionEncoding e) {
    switch (e) {
    case PositionEncoding::Utf8:
        return "utf-8";
    case PositionEncoding::Utf32:
        return "utf-32";
    // Leaves the switch for the return below, which also serves as the fallback after it.
    case PositionEncoding::Utf16:
        break;
    }
    return "utf-16";
}

std::optional<PositionEncoding> encodingNamed(const json& name) {
    if (!name.is_string())
        return std::nullopt;
    const std::string n = lower(name.get<std::string>());
    if (n == "utf-16")
        return PositionEncoding::Utf16;
    if (n == "utf-32")
        return PositionEncoding::Utf32;
    if (n == "utf-8")
        return PositionEncoding::Utf8;
    return std::nullopt;
}

// The first encoding of the client's list that the server knows: the list is in the client's
// order of preference. UTF-16 when it offers none.
std::optional<PositionEncoding> chosenEncoding(const json* offered) {
    if (!offered || !offered->is_array())
        return std::nullopt;
    // Names the server does not know are passed over: from ["latin-1", "utf-8", "utf-16"] it takes
    // UTF-8. An empty result leaves the caller free to try another list.
    for (const json& name : *offered)
        if (const auto e = encodingNamed(name))
            return e;
    return std::nullopt;
}

// No list means that every kind is wanted; an empty list means none. A wanted kind covers its
// sub-kinds: "quickfix" would match "quickfix.spelling", and the added dot keeps "quick" from
// matching "quickfix".
bool kindWanted(const json* only, const std::string& kind) {
    if (!only || !only->is_array())
        return true;
    for (const json& o : *only) {
        if (!o.is_string())
            continue;
        const std::string want = o.get<std::string>();
        if (kind == want || kind.rfind(want + ".", 0) == 0)
            return true;
    }
    return false;
}

struct Document {
    TextDocument text;
    // Kept as the client sent it and handed back with diagnostics and edits.
    json version;
    // From the last check, in text order, with byte offsets into the text as it was then.
    std::vector<Finding> findings;
    // due is when the next check is to run, empty when none is waiting. firstPending is the time
    // of the first change since the last check, from which MaxDelay counts.
    std::optional<Clock::time_point> due, firstPending;
};

} // namespace

struct Server::Private {
    std::function<void(std::string)> send;
    enum class State { Starting, Running, ShutDown, Exited } state = State::Starting;
    // Apart from state, because exit overwrites ShutDown with Exited and the exit status still
    // depends on whether shutdown came before.
    bool shutdownAsked = false;
    // The unit of the character numbers in every position read or sent; initialize sets it before
    // any document can be opened.
    PositionEncoding encoding = PositionEncoding::Utf16;
    bool documentChanges = false;
    check::Check check = check::Check::Words;
    words::CheckOptions checkOptions;
    std::map<std::string, Document> documents;

    void write(const json& message) {
        // With the replace handler, a string with bytes that are not UTF-8 is sent with
        // replacement characters; the default handler would throw.
        send(message.dump(-1, ' ', false, json::error_handler_t::replace));
    }
    void respond(const json& id, json result) {
        write({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
    }
    void fail(const json& id, int code, const std::string& message) {
        write({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
    }
    void notify(const char* method, json params) {
        write({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
    }
    // 1 error, 2 warning, as window/logMessage numbers them.
    void log(int type, const std::string& message) {
        notify("window/logMessage", {{"type", type}, {"message", "glimt-check: " + message}});
    }

    void handle(const json& message, Clock::time_point now);
    json request(const std::string& method, const json& params);
    void notification(const std::string& method, const json& params, Clock::time_point now);

    json initialize(const json& params);
    void applySettings(const json& settings);
    Document& document(const json& params);
    void change(Document& doc, const json& change);
    void checkNow(const std::string& uri, Document& doc);
    json diagnostic(const Finding& f, Position start, Position end) const;
    json workspaceEdit(const std::string& uri, const Document& doc, json edits) const;
    json codeActions(const json& params);
};

Server::Server(std::function<void(std::string)> send, ServerDefaults defaults) : d(new Private) {
    d->send = std::move(send);
    d->check = defaults.check;
    d->checkOptions.language = defaults.language;
}

Server::~Server() {
    delete d;
}

void Server::receive(std::string_view body, Clock::time_point now) {
    // Parsed without exceptions: bad JSON gives a discarded value. No id can be known then, so the
    // error carries a null one.
    json message = json::parse(body, nullptr, false);
    if (message.is_discarded()) {
        d->fail(nullptr, ParseError, "the message is not JSON");
        return;
    }
    d->handle(message, now);
}

void Server::unreadable(std::string_view problem) {
    d->fail(nullptr, ParseError, "unreadable message header: " + std::string(problem));
}

// The earliest due time of all documents, or empty when none waits. With checks due at 5 and 3 it
// gives 3.
std::optional<Clock::time_point> Server::nextCheck() const {
    std::optional<Clock::time_point> next;
    for (const auto& [uri, doc] : d->documents)
        if (doc.due && (!next || *doc.due < *next))
            next = doc.due;
    return next;
}

// checkNow clears the due time but adds and removes no documents, so the walk over the map stays
// valid.
void Server::runDue(Clock::time_point now) {
    for (auto& [uri, doc] : d->documents)
        if (doc.due && *doc.due <= now)
            d->checkNow(uri, doc);
}

bool Server::exited() const {
    return d->state == Private::State::Exited;
}

int Server::exitStatus() const {
    return d->shutdownAsked ? 0 : 1;
}

void Server::Private::handle(const json& message, Clock::time_point now) {
    if (!message.is_object()) {
        fail(nullptr, InvalidRequest, "a message is one JSON object");
        return;
    }
    // Stays null for a message without an id, which makes it a notification. An id that is there
    // but null or fractional is refused, as the answer could not be matched to it.
    const json* id = nullptr;
    if (const auto it = message.find("id"); it != message.end()) {
        if (!it->is_string() && !it->is_number_integer()) {
            fail(nullptr, InvalidRequest, "an id is a number or a string");
            return;
        }
        id = &*it;
    }
    // The faults below are reported even for a message without an id, and then under null.
    const json invalidId = id ? *id : json(nullptr);
    const auto rpc = message.find("jsonrpc");
    // Compared as JSON values, so the number 2.0 does not pass for the string "2.0".
    if (rpc == message.end() || *rpc != "2.0") {
        fail(invalidId, InvalidRequest, "\"jsonrpc\" must be \"2.0\"");
        return;
    }
    const auto methodIt = message.find("method");
    if (methodIt == message.end()) {
        // An answer to a request of ours: the server sends none that needs one.
        if (id && (message.contains("result") || message.contains("error")))
            return;
        fail(invalidId, InvalidRequest, "a request has a \"method\"");
        return;
    }
    if (!methodIt->is_string()) {
        fail(invalidId, InvalidRequest, "\"method\" is not a string");
        return;
    }
    const std::string method = methodIt->get<std::string>();
    // Lives to the end of the function because params may point to it; otherwise params points
    // into message.
    const json empty = json::object();
    const json* params = &empty;
    // A null for no params is taken as well: clients send it for "shutdown".
    if (const auto it = message.find("params"); it != message.end() && !it->is_null()) {
        if (!it->is_object() && !it->is_array()) {
            if (id)
                fail(*id, InvalidParams, "\"params\" is an object or an array");
            else
                log(1, method + ": \"params\" is an object or an array");
            return;
        }
        params = &*it;
    }

    // Notifications branch off before the checks of the state, so "exit" gets through in every
    // state. They have no answer, so a failure goes to the client's log.
    if (!id) {
        try {
            notification(method, *params, now);
        } catch (const std::exception& e) {
            log(1, method + ": " + e.what());
        }
        return;
    }
    // Before initialize only that request is taken, and after shutdown none is, so the third test
    // concerns a second initialize while running.
    if (state == State::Starting && method != "initialize") {
        fail(*id, ServerNotInitialized, "the server is not initialized");
        return;
    }
    if (state == State::ShutDown) {
        fail(*id, InvalidRequest, "the server is shut down");
        return;
    }
    if (method == "initialize" && state != State::Starting) {
        fail(*id, InvalidRequest, "initialize was already sent");
        return;
    }
    // The two specific types come before std::exception, their common base, which would otherwise
    // catch them and answer InternalError.
    try {
        respond(*id, request(method, *params));
    } catch (const BadParams& e) {
        fail(*id, InvalidParams, e.what());
    } catch (const UnknownMethod& e) {
        fail(*id, MethodNotFound, e.what());
    } catch (const std::exception& e) {
        fail(*id, InternalError, e.what());
    }
}

json Server::Private::request(const std::string& method, const json& params) {
    if (method == "initialize")
        return initialize(params);
    if (method == "shutdown") {
        state = State::ShutDown;
        shutdownAsked = true;
        // Becomes a result of null: the request still has to be answered.
        return nullptr;
    }
    if (method == "textDocument/codeAction")
        return codeActions(params);
    throw UnknownMethod("unknown method " + method);
}

void Server::Private::notification(const std::string& method, const json& params,
                                   Clock::time_point now) {
    // Handled before the test of the state, so that a client can leave without initialize or after
    // shutdown.
    if (method == "exit") {
        state = State::Exited;
        return;
    }
    // Before initialize, the notifications are dropped, as after shutdown.
    if (state != State::Running)
        return;
    if (method == "textDocument/didOpen") {
        const json& item = member(params, "textDocument");
        const std::string uri = stringAt(item, "uri");
        Document& doc = documents[uri];
        // Opening a uri that is already open replaces its document whole, with any waiting check.
        // The new text is checked at once instead of after a quiet time.
        doc = Document{TextDocument(stringAt(item, "text")), member(item, "version"), {}, {}, {}};
        checkNow(uri, doc);
    } else if (method == "textDocument/didChange") {
        Document& doc = document(params);
        const json& changes = member(params, "contentChanges");
        if (!changes.is_array())
            throw BadParams("\"contentChanges\" is not an array");
        // The version is taken first: the edits that could be made are the text of that version
        // even when a later one in the list is refused.
        if (const json* v = optionalMember(member(params, "textDocument"), "version"))
            doc.version = *v;
        // Set by the first change after a check and kept by later ones.
        if (!doc.firstPending)
            doc.firstPending = now;
        // Each change moves the check to QuietTime after it, but not past MaxDelay from the first
        // one, so steady typing cannot put it off for good. It is set before the edits are
        // applied, so a list refused halfway still leads to a check of what was changed.
        doc.due = std::min(now + QuietTime, *doc.firstPending + MaxDelay);
        for (const json& c : changes)
            change(doc, c);
    } else if (method == "textDocument/didClose") {
        const std::string uri = stringAt(member(params, "textDocument"), "uri");
        // The empty list clears what the client shows for the document. Nothing is sent for one
        // that was not open.
        if (documents.erase(uri))
            notify("textDocument/publishDiagnostics",
                   {{"uri", uri}, {"diagnostics", json::array()}});
    } else if (method == "workspace/didChangeConfiguration") {
        if (const json* settings = optionalMember(params, "settings"))
            applySettings(*settings);
        // Only marks the documents: runDue checks them afterwards, so several settings messages
        // read together cost one check.
        for (auto& [uri, doc] : documents)
            doc.due = now;
    } else if (method == "initialized") {
        if (check == check::Check::Words && words::dictionariesMissing())
            log(2, "no spelling dictionaries (hunspell-en-us, hunspell-ru): only words typed in "
                   "two alphabets are reported");
    }
    // "textDocument/didSave", "$/cancelRequest" and the rest need nothing.
}

json Server::Private::initialize(const json& params) {
    const json* capabilities = optionalMember(params, "capabilities");
    const json* general = capabilities ? optionalMember(*capabilities, "general") : nullptr;
    const json* offered = general ? optionalMember(*general, "positionEncodings") : nullptr;
    // Clients from before the protocol had the field offer the encodings as "offsetEncoding".
    const json* older = capabilities ? optionalMember(*capabilities, "offsetEncoding") : nullptr;
    // The standard list wins whenever it names a known encoding, and the older field is looked at
    // only otherwise. A choice made from the older field is also echoed under its name in the
    // result.
    const auto chosen = chosenEncoding(offered);
    const auto olderChosen = chosen ? std::nullopt : chosenEncoding(older);
    encoding = chosen ? *chosen : olderChosen ? *olderChosen : PositionEncoding::Utf16;
    if (const json* workspace = capabilities ? optionalMember(*capabilities, "workspace") : nullptr)
        if (const json* edit = optionalMember(*workspace, "workspaceEdit"))
            if (const json* dc = optionalMember(*edit, "documentChanges"))
                documentChanges = dc->is_boolean() && dc->get<bool>();
    if (const json* options = optionalMember(params, "initializationOptions"))
        applySettings(*options);
    // Comes after everything that could throw while reading the parameters, so a failed initialize
    // leaves the server waiting for another.
    state = State::Running;
    // In the protocol, change 2 asks for edits by range, which change applies. In these braces a
    // list of pairs that each begin with a string becomes an object and any other list an array,
    // so {"quickfix"} is an array of one.
    json result = {{"capabilities",
                    {{"positionEncoding", encodingName(encoding)},
                     {"textDocumentSync", {{"openClose", true}, {"change", 2}}},
                     {"codeActionProvider", {{"codeActionKinds", {"quickfix"}}}}}},
                   {"serverInfo", {{"name", "glimt-check"}, {"version", GLIMT_VERSION}}}};
    if (olderChosen)
        result["offsetEncoding"] = encodingName(encoding);
    return result;
}

// Language and mode are taken separately, and a value that is not known is logged without
// throwing, so it spoils neither the other setting nor initialize. Documents are not checked here;
// didChangeConfiguration marks them.
void Server::Private::applySettings(const json& settings) {
    // Either the server's own section of the client's settings or that section itself.
    const json* own = optionalMember(settings, "glimt");
    const json& s = own && own->is_object() ? *own : settings;
    if (const json* language = optionalMember(s, "language")) {
        const std::string code = language->is_string() ? language->get<std::string>() : "";
        // English and codes with an underscore, such as "ru_RU", are refused even when
        // languageNamed knows them. The code is passed in its own letter case, while the mode
        // below is lowered first.
        const auto l = words::languageNamed(code);
        if (l && *l != words::Language::English && code.find('_') == std::string::npos)
            checkOptions.language = *l;
        else
            log(2, "unknown language " + language->dump() +
                       " (auto, ru, uk, be, bg, sr or kk); the language stays");
    }
    if (const json* mode = optionalMember(s, "mode")) {
        const std::string m = mode->is_string() ? lower(mode->get<std::string>()) : std::string();
        if (m == "words")
            check = check::Check::Words;
        else if (m == "eng")
            check = check::Check::Eng;
        else if (m == "rus")
            check = check::Check::Rus;
        else
            log(2, "unknown mode " + mode->dump() + " (words, eng or rus); the mode stays");
    }
}

// The reference points into the map and stays valid until that document is closed.
Document& Server::Private::document(const json& params) {
    const std::string uri = stringAt(member(params, "textDocument"), "uri");
    const auto it = documents.find(uri);
    if (it == documents.end())
        throw BadParams("the document " + uri + " is not open");
    return it->second;
}

void Server::Private::change(Document& doc, const json& change) {
    if (!change.is_object())
        throw BadParams("a change is an object");
    std::string text = stringAt(change, "text");
    const json* range = optionalMember(change, "range");
    // A change without a range carries the whole new text.
    if (!range) {
        doc.text = TextDocument(std::move(text));
        return;
    }
    // Positions refer to the text as the earlier changes of the same list left it, so the changes
    // must be applied one by one in order. Equal offsets insert, and an empty text deletes.
    const std::size_t begin = doc.text.offsetOf(positionAt(*range, "start"), encoding);
    const std::size_t end = doc.text.offsetOf(positionAt(*range, "end"), encoding);
    if (end < begin)
        throw BadParams("a change's range ends before it starts");
    doc.text.replace(begin, end, text);
}

void Server::Private::checkNow(const std::string& uri, Document& doc) {
    // Both are cleared, so that the next change starts a new delay.
    doc.due.reset();
    doc.firstPending.reset();
    doc.findings = findingsIn(doc.text.text(), check, checkOptions);
    // Written out directly: a dense megabyte has thousands of findings, and a tree of JSON
    // values for each would cost more than the check itself.
    std::string out =
        R"({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics","params":{"uri":)";
    appendJsonString(out, uri);
    // A null version is left out, as the field takes an integer or nothing.
    if (doc.version.is_number_integer())
        out += ",\"version\":" + doc.version.dump();
    out += ",\"diagnostics\":[";
    // Offsets are asked of the walk in rising order, each letter's begin before its end, because
    // the findings are in text order.
    PositionWalk walk(doc.text, encoding);
    const auto appendPosition = [&](Position p) {
        out += "{\"line\":" + std::to_string(p.line) +
               ",\"character\":" + std::to_string(p.character) + "}";
    };
    bool first = true;
    for (const Finding& f : doc.findings) {
        out += first ? "{\"range\":{\"start\":" : ",{\"range\":{\"start\":";
        first = false;
        appendPosition(walk.at(f.begin));
        out += ",\"end\":";
        appendPosition(walk.at(f.end));
        out += "},\"severity\":2,\"code\":";
        appendJsonString(out, f.rule);
        out += ",\"source\":\"glimt\",\"message\":";
        appendJsonString(out, f.message);
        out += '}';
    }
    out += "]}}";
    // Goes around write and its replacement of bad bytes, so each string above has to pass through
    // appendJsonString.
    send(std::move(out));
}

// Has the same fields and values as checkNow writes by hand, so that a client can match an action
// to a diagnostic it shows; a change to one belongs in the other.
json Server::Private::diagnostic(const Finding& f, Position start, Position end) const {
    return {{"range", {{"start", positionJson(start)}, {"end", positionJson(end)}}},
            {"severity", 2},
            {"code", f.rule},
            {"source", "glimt"},
            {"message", f.message}};
}

json Server::Private::workspaceEdit(const std::string& uri, const Document& doc, json edits) const {
    // This form names the version the edits were made for, so a client can refuse them when its
    // text has moved on. The extra braces make arrays of one document.
    if (documentChanges)
        return {{"documentChanges",
                 {{{"textDocument", {{"uri", uri}, {"version", doc.version}}},
                   {"edits", std::move(edits)}}}}};
    // The older form, a map from uri to edits, has no place for the version; it is used when the
    // client did not announce documentChanges.
    return {{"changes", {{uri, std::move(edits)}}}};
}

json Server::Private::codeActions(const json& params) {
    const std::string uri = stringAt(member(params, "textDocument"), "uri");
    Document& doc = document(params);
    // The actions are made from the text as it is now, not as it was at the last check.
    if (doc.due)
        checkNow(uri, doc);
    const json& r = member(params, "range");
    const std::size_t from = doc.text.offsetOf(positionAt(r, "start"), encoding);
    const std::size_t to = doc.text.offsetOf(positionAt(r, "end"), encoding);
    json actions = json::array();
    const json* context = optionalMember(params, "context");
    // A client that asks only for other kinds gets an empty list, not an error.
    if (!kindWanted(context ? optionalMember(*context, "only") : nullptr, "quickfix"))
        return actions;

    // Builds one action and adds it to the list. An empty diagnostics array is left out, which the
    // fix of the whole document uses, as it belongs to no single finding.
    const auto action = [&](std::string title, json edits, json diagnostics, bool preferred) {
        json a = {{"title", std::move(title)},
                  {"kind", "quickfix"},
                  {"edit", workspaceEdit(uri, doc, std::move(edits))}};
        if (!diagnostics.empty())
            a["diagnostics"] = std::move(diagnostics);
        if (preferred)
            a["isPreferred"] = true;
        actions.push_back(std::move(a));
    };
    const auto edit = [](Position begin, Position end, const std::string& text) {
        return json{{"range", {{"start", positionJson(begin)}, {"end", positionJson(end)}}},
                    {"newText", text}};
    };
    const auto at = [&](std::size_t offset) { return doc.text.positionOf(offset, encoding); };
    const auto letterOf = [&](const Finding& f) {
        return doc.text.text().substr(f.begin, f.end - f.begin);
    };

    // npos cannot be the start of a word. A word's findings stand next to each other, so comparing
    // with the last start is enough to offer its fix once: two touched letters give two letter
    // actions and one word action.
    std::size_t lastWord = std::string::npos;
    bool any = false;
    // A letter at bytes 4 to 6 is touched by a cursor at 4, 5 or 6, but not at 3 or 7.
    for (const Finding& f : doc.findings) {
        // A range that touches the letter, an empty one (the cursor) on either side of it too.
        if (f.wordFix.empty() || f.twin.empty() || f.begin > to || f.end < from)
            continue;
        any = true;
        const Position start = at(f.begin), end = at(f.end);
        const json diag = json::array({diagnostic(f, start, end)});
        // One letter of a word typed wholly in the other alphabet would make it a mixed one.
        if (!f.wholeWord)
            action("Replace \"" + letterOf(f) + "\" with \"" + f.twin + "\"",
                   json::array({edit(start, end, f.twin)}), diag, false);
        if (f.wordBegin != lastWord) {
            lastWord = f.wordBegin;
            const std::string word = doc.text.text().substr(f.wordBegin, f.wordEnd - f.wordBegin);
            // Carries the diagnostic of the word's first touched letter and is the preferred
            // action, since it mends the word whole, while one letter action leaves a word with
            // two intruders mixed.
            action("Fix the word \"" + word + "\" \u2192 \"" + f.wordFix + "\"",
                   json::array({edit(at(f.wordBegin), at(f.wordEnd), f.wordFix)}), diag, true);
        }
    }
    // Offered only when the range touched something that can be fixed, though it then covers the
    // whole document.
    if (any) {
        json edits = json::array();
        std::size_t words = 0;
        lastWord = std::string::npos;
        PositionWalk walk(doc.text, encoding);
        for (const Finding& f : doc.findings) {
            // As --fix without --fix-words: a word typed wholly in the other alphabet is
            // turned only when the user asks for that word.
            if (f.wordFix.empty() || f.twin.empty() || f.wholeWord)
                continue;
            // Taken in a statement of its own: C++ does not fix the order in which arguments are
            // evaluated, and the walk is to be asked for the begin before the end.
            const Position start = walk.at(f.begin);
            // All positions refer to the unedited text, as the protocol requires of edits sent
            // together. Only the letters are replaced, so the edits of one word do not overlap.
            edits.push_back(edit(start, walk.at(f.end), f.twin));
            if (f.wordBegin != lastWord)
                ++words;
            lastWord = f.wordBegin;
        }
        // Two letters in one word and one in another give three edits and the count 2. It is 0
        // when the only fixable words are typed wholly in the other alphabet, and no action is
        // added.
        if (words > 0)
            action("Fix every word in the document (" + std::to_string(words) + ")",
                   std::move(edits), json::array(), false);
    }
    return actions;
}

} // namespace glimt::lsp
