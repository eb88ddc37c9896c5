/*
 * Cuts a stream of bytes into message bodies and frames bodies for sending. feed adds bytes to a
 * buffer; next, called until it says NeedMore, reads a header, then waits for its body and hands
 * it out. Three flags carry the state between calls: inside a body, passing that body over, or
 * looking for the next header after one whose length is unknown. A bad header is reported once its
 * fault is known, and reading goes on behind it.
 */
#include "LspFraming.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace glimt::lsp {

namespace {

// A header larger than this is no header: a stream that is not the protocol at all.
constexpr std::size_t MaxHeader = 64 << 10;

std::string lower(std::string_view s) {
    std::string out(s);
    // The letter is taken as unsigned char because std::tolower is undefined for negative values,
    // which bytes of 0x80 and up are where char is signed.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// problem keeps the first fault found. A header can have both a problem and a length, and then the
// length still tells how much to skip.
struct Header {
    bool hasLength = false;
    std::size_t length = 0;
    std::string problem;
};

// The charset of a Content-Type: the protocol's bodies are UTF-8 ("utf8" is taken too, as
// older clients send it).
bool charsetIsUtf8(std::string_view value) {
    const std::string v = lower(value);
    const std::size_t at = v.find("charset=");
    if (at == std::string::npos)
        return true;
    // The 8 is the length of "charset=". From charset="utf-8"; x=1 the value is cut at the
    // semicolon and loses its quotes, which leaves utf-8. The views point into v, which outlives
    // them.
    std::string_view cs = trimmed(std::string_view(v).substr(at + 8));
    cs = cs.substr(0, cs.find(';'));
    cs = trimmed(cs);
    if (cs.size() >= 2 && cs.front() == '"' && cs.back() == '"')
        cs = cs.substr(1, cs.size() - 2);
    return cs == "utf-8" || cs == "utf8";
}

// Reads on after a fault, since a later line may still give the Content-Length that lets the
// caller skip the body.
Header parseHeader(std::string_view block) {
    Header h;
    std::size_t at = 0;
    while (at < block.size()) {
        std::size_t end = block.find("\r\n", at);
        if (end == std::string_view::npos)
            end = block.size();
        const std::string_view line = block.substr(at, end - at);
        // May step past the end of the block, whose last line comes without its CR LF; the loop's
        // condition then ends it.
        at = end + 2;
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0) {
            if (h.problem.empty())
                h.problem = "a header line without a name and a colon";
            continue;
        }
        const std::string name = lower(trimmed(line.substr(0, colon)));
        const std::string_view value = trimmed(line.substr(colon + 1));
        if (name == "content-length") {
            std::size_t n = 0;
            // The number must fill the whole value: "12x" stops early, "-1" does not parse and a
            // number too large for size_t gives an error code.
            const auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
            if (value.empty() || ec != std::errc() || p != value.data() + value.size()) {
                if (h.problem.empty())
                    h.problem = "Content-Length is not a number of bytes";
                continue;
            }
            // The same length given twice is accepted.
            if (h.hasLength && n != h.length && h.problem.empty())
                h.problem = "two different Content-Length fields";
            h.hasLength = true;
            h.length = n;
        } else if (name == "content-type") {
            if (!charsetIsUtf8(value) && h.problem.empty())
                h.problem = "a charset other than UTF-8";
        }
    }
    if (!h.hasLength && h.problem.empty())
        h.problem = "no Content-Length";
    return h;
}

} // namespace

struct FrameReader::Private {
    std::size_t maxBody;
    std::string buffer;
    std::size_t start = 0; // of the unread part of buffer
    // Past a header: how long its body is, and whether it is to be passed over.
    bool inBody = false;
    // Means something only while inBody is set; bodyLength then counts the bytes still to be
    // dropped.
    bool skipping = false;
    std::size_t bodyLength = 0;
    // After a header without a length, the bytes up to the next header are a body of unknown
    // length: passed over.
    bool resync = false;

    // Erasing moves the rest of the buffer, so it waits until the read part is at least half of it
    // or over 1 MiB: of 100 bytes, 50 read are erased, 49 are not.
    void compact() {
        if (start > 0 && (start >= buffer.size() / 2 || start > (1 << 20))) {
            buffer.erase(0, start);
            start = 0;
        }
    }
};

FrameReader::FrameReader(std::size_t maxBody)
    : d(new Private{maxBody, {}, 0, false, false, 0, false}) {}

FrameReader::~FrameReader() {
    delete d;
}

void FrameReader::feed(std::string_view bytes) {
    // Only when the buffer has no unread bytes, as those belong to the body before the new ones.
    // With 100 bytes left to skip and 130 fed, 30 are buffered.
    if (d->inBody && d->skipping && d->start == d->buffer.size()) {
        // A body being passed over is never held: only its count goes down.
        const std::size_t take = std::min(bytes.size(), d->bodyLength);
        d->bodyLength -= take;
        bytes.remove_prefix(take);
    }
    d->buffer.append(bytes);
}

// Sets body only with Message and problem only with Bad. Several messages can lie in the buffer,
// so one feed may need many calls.
FrameReader::Status FrameReader::next(std::string& body, std::string& problem) {
    for (;;) {
        if (d->inBody) {
            const std::size_t have = d->buffer.size() - d->start;
            if (d->skipping) {
                const std::size_t take = std::min(have, d->bodyLength);
                d->start += take;
                d->bodyLength -= take;
                if (d->bodyLength > 0) {
                    d->compact();
                    return Status::NeedMore;
                }
                // The skipped body is used up, so the loop goes on to the header behind it in the
                // same call.
                d->inBody = d->skipping = false;
                d->compact();
                continue;
            }
            // Nothing is consumed until the whole body is there; the next call starts from the
            // same place.
            if (have < d->bodyLength)
                return Status::NeedMore;
            body.assign(d->buffer, d->start, d->bodyLength);
            d->start += d->bodyLength;
            d->inBody = false;
            d->compact();
            return Status::Message;
        }
        std::string_view rest = std::string_view(d->buffer).substr(d->start);
        if (d->resync) {
            const std::size_t at = lower(rest).find("content-length:");
            if (at == std::string::npos) {
                // The name sought has 15 characters, so the last 14 bytes may be its beginning,
                // cut by the end of this piece.
                const std::size_t keep = std::min<std::size_t>(rest.size(), 14);
                d->start = d->buffer.size() - keep;
                d->compact();
                return Status::NeedMore;
            }
            d->start += at;
            d->resync = false;
            rest = std::string_view(d->buffer).substr(d->start);
        }
        const std::size_t end = rest.find("\r\n\r\n");
        if (end == std::string_view::npos) {
            if (rest.size() > MaxHeader) {
                d->buffer.clear();
                d->start = 0;
                d->resync = true;
                problem = "a header without an end";
                return Status::Bad;
            }
            return Status::NeedMore;
        }
        const Header h = parseHeader(rest.substr(0, end));
        const std::size_t headerStart = d->start;
        d->start += end + 4;
        // Tested before any of the body is waited for, so a huge length claims no memory.
        if (h.problem.empty() && h.length > d->maxBody) {
            problem = "a message of " + std::to_string(h.length) + " bytes, above the limit of " +
                      std::to_string(d->maxBody);
            d->inBody = d->skipping = true;
            d->bodyLength = h.length;
            return Status::Bad;
        }
        if (!h.problem.empty()) {
            problem = h.problem;
            if (h.hasLength) {
                d->inBody = d->skipping = true;
                d->bodyLength = h.length;
            } else {
                // Where the body ends is unknown: the next header is looked for from here on,
                // within this one too (garbage before a header makes one long first line).
                d->start = headerStart + 1;
                // The start moved by one byte, so a Content-Length at the very start of the bad
                // header is not found again and each try gets further.
                d->resync = true;
            }
            d->compact();
            return Status::Bad;
        }
        // The loop turns to the body at once, so a length of 0 gives an empty Message without more
        // bytes.
        d->inBody = true;
        d->bodyLength = h.length;
    }
}

bool FrameReader::partial() const {
    return d->inBody || d->start < d->buffer.size();
}

// The length is in bytes, not characters: a body of one two-byte letter is announced as 2.
std::string frame(std::string_view body) {
    std::string out = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    out += body;
    return out;
}

} // namespace glimt::lsp
