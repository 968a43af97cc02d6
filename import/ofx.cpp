// OFX 1.x (SGML), 2.x (XML) and QFX statements through libofx. libofx reads the structure, the names
// (entities and character sets decoded) and the transaction types; the dates and amounts are taken from
// the file's own DTPOSTED and TRNAMT texts, because libofx reads a broken date as today and a text as 0.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include <libofx/libofx.h>

#include "base/ansi.h"
#include "import/fields.h"
#include "import/statement.h"

namespace {

// Reads one OFX text twice and pairs the results by position. readOfx first rewrites character
// references; rawTransactions then cuts dates, amounts, ids and payee names out of the STMTTRN
// blocks, while parseWithLibofx runs libofx over a temporary copy and onTransaction collects what
// it reports. Entry k of one list must describe the same transaction as entry k of the other, so
// differing counts fail the whole statement. After that, each pair becomes a line or a refusal on
// its own.
struct RawTransaction {
    int line = 0;
    std::string date, amount, fitid, payeeName;
    bool hasDate = false, hasAmount = false;
};

// The three entities OFX texts use.
std::string decodeEntities(std::string_view s) {
    std::string out;
    // One pass over the input and never over the output, so "&amp;lt;" comes out as the text
    // "&lt;" and not as "<". An ampersand that starts none of the three is copied as it is.
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&') {
            bool done = false;
            for (auto [entity, c] : {std::pair<std::string_view, char>{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}})
                if (s.substr(i, entity.size()) == entity) {
                    out += c;
                    i += entity.size() - 1;
                    done = true;
                    break;
                }
            if (done) continue;
        }
        out += s[i];
    }
    return out;
}

// The lead byte carries the top bits and each further byte six more: U+00E9 gives 0xc3 0xa9.
// Nothing is checked here, so the caller must keep out surrogates and values above 0x10ffff, as
// withCharacterReferences does.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xc0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xe0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    }
}

// libofx drops character references (&#233; &#xE9;) from names, so "Caf&#233;" would come out "Caf":
// they become the character itself first, in the encoding libofx reads the file in (UTF-8 for OFX 2 and
// an OFX 1 header saying so, Windows-1252 otherwise), and the markup characters stay entities.
std::string withCharacterReferences(std::string_view s) {
    if (s.find("&#") == std::string_view::npos) return std::string(s);
    const std::string head = lowerAnsi(s.substr(0, std::min<std::size_t>(s.size(), 1024)));
    const bool utf8 = head.find("<?xml") != std::string::npos || head.find("encoding:utf-8") != std::string::npos;
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&' || i + 2 >= s.size() || s[i + 1] != '#') {
            out += s[i];
            continue;
        }
        const bool hex = s[i + 2] == 'x' || s[i + 2] == 'X';
        std::size_t j = i + (hex ? 3 : 2);
        char32_t c = 0;
        const std::size_t first = j;
        // At most eight digits are read, so c cannot overflow its 32 bits even in hex
        // (0xffffffff). A longer run stops short of the ';' and is then left as plain text.
        for (; j < s.size() && j - first < 8; ++j) {
            const char d = s[j];
            int v = d >= '0' && d <= '9' ? d - '0' : -1;
            if (hex && v < 0 && ((d >= 'a' && d <= 'f') || (d >= 'A' && d <= 'F'))) v = (d | 0x20) - 'a' + 10;
            if (v < 0) break;
            c = c * (hex ? 16 : 10) + static_cast<char32_t>(v);
        }
        if (j == first || j >= s.size() || s[j] != ';') {
            out += s[i];  // not a reference: left as it is
            continue;
        }
        i = j;
        // A bare '<' from "&#60;" would end the value in tagValue and look like a tag to libofx,
        // so markup goes back as an entity. Control characters become a space: a real newline
        // would also end the value, and would shift the line numbers counted later.
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c < 0x20 || c > 0x10ffff || (c >= 0xd800 && c < 0xe000))
            out += ' ';
        else if (utf8)
            appendUtf8(out, c);
        else if (char b; ansiFromCodePoint(c, b))
            out += b;
        else
            out += '?';
    }
    return out;
}

struct ParsedTransaction {
    std::string name, memo, fitid;
    std::uint8_t payment = 0;
    bool card = false;
};

// The value after <tag> inside [from, to) of the lower-cased text, up to the next tag or line end.
bool tagValue(const std::string& lower, const std::string& text, std::size_t from, std::size_t to, const char* tag,
              std::string& value) {
    // Offsets found in lower are used in text, so lower-casing must keep every byte's position,
    // and tag must be given in lower case with its brackets. A match at or past to belongs to a
    // later record and counts as missing.
    const std::size_t at = lower.find(tag, from);
    if (at == std::string::npos || at >= to) return false;
    const std::size_t start = at + std::strlen(tag);
    std::size_t end = text.find_first_of("<\r\n", start);
    if (end == std::string::npos || end > to) end = to;
    value = std::string(trimSpace(std::string_view(text).substr(start, end - start)));
    return true;
}

std::vector<RawTransaction> rawTransactions(const std::string& text, const std::string& lower) {
    std::vector<RawTransaction> out;
    std::size_t at = lower.find("<stmttrn>");
    int line = 1;
    std::size_t counted = 0;
    while (at != std::string::npos) {
        for (; counted < at; ++counted) line += text[counted] == '\n';
        std::size_t next = lower.find("<stmttrn>", at + 9);
        std::size_t end = lower.find("</stmttrn>", at + 9);
        // The closing tag may be absent: a block ends at </stmttrn>, at the next <stmttrn> if that
        // comes first, or at the end of the text. Otherwise a block could take in the fields of
        // its neighbour.
        if (end == std::string::npos || (next != std::string::npos && next < end)) end = next;
        if (end == std::string::npos) end = lower.size();
        RawTransaction t;
        t.line = line;
        t.hasDate = tagValue(lower, text, at, end, "<dtposted>", t.date);
        t.hasAmount = tagValue(lower, text, at, end, "<trnamt>", t.amount);
        tagValue(lower, text, at, end, "<fitid>", t.fitid);
        // The name is looked for from <payee> on, so that the transaction's own <name> is not
        // taken for it; a <payee> past end belongs to a later transaction.
        const std::size_t payee = lower.find("<payee>", at);
        if (payee != std::string::npos && payee < end) tagValue(lower, text, payee, end, "<name>", t.payeeName);
        out.push_back(std::move(t));
        at = next;
    }
    return out;
}

std::uint8_t paymentOfType(TransactionType type) {
    switch (type) {
    case OFX_CHECK: return 2;  // Check
    case OFX_ATM:
    case OFX_CASH: return 1;  // Cash
    case OFX_POS:
    case OFX_DEBIT: return 4;  // Debit card
    default: return 0;
    }
}

int onTransaction(const struct OfxTransactionData data, void* user) {
    // user is the vector handed to ofx_set_transaction_cb. A field of data means something only
    // when its _valid flag is set, so each is tested before it is copied.
    auto& list = *static_cast<std::vector<ParsedTransaction>*>(user);
    ParsedTransaction t;
    if (data.name_valid) t.name = data.name;
    if (data.memo_valid) t.memo = data.memo;
    if (data.fi_id_valid) t.fitid = data.fi_id;
    if (data.transactiontype_valid) t.payment = paymentOfType(data.transactiontype);
    if (data.account_ptr && data.account_ptr->account_type_valid &&
        data.account_ptr->account_type == OfxAccountData::OFX_CREDITCARD)
        t.card = true;
    list.push_back(std::move(t));
    return 0;
}

// libofx reads files only: the bytes already checked go into a private temporary file.
bool parseWithLibofx(std::string_view bytes, std::vector<ParsedTransaction>& out, std::string& error) {
    const char* dir = std::getenv("TMPDIR");
    std::string path = std::string(dir && *dir ? dir : "/tmp") + "/pursely-ofx-XXXXXX";
    // mkstemp overwrites the six X in place, so path holds the real name afterwards and serves for
    // the parse and the unlink; the X must stay at the end.
    const int fd = ::mkstemp(path.data());
    if (fd < 0) {
        error = "No temporary file could be made for the OFX reader: " + std::string(std::strerror(errno));
        return false;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than asked, so the loop goes on from done; a call broken off
        // by a signal is repeated.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            // errno is turned into text before close and unlink, either of which could change it.
            error = "No temporary file could be written for the OFX reader: " + std::string(std::strerror(errno));
            ::close(fd);
            ::unlink(path.c_str());
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // These switches are global to libofx, so its messages go quiet for the whole process and not
    // just for this call.
    ofx_PARSER_msg = ofx_DEBUG_msg = ofx_DEBUG1_msg = ofx_DEBUG2_msg = ofx_DEBUG3_msg = ofx_DEBUG4_msg =
        ofx_DEBUG5_msg = ofx_STATUS_msg = ofx_INFO_msg = ofx_WARNING_msg = ofx_ERROR_msg = 0;
    LibofxContextPtr ctx = libofx_get_new_context();
    ofx_set_transaction_cb(ctx, onTransaction, &out);
    libofx_proc_file(ctx, path.c_str(), AUTODETECT);
    libofx_free_context(ctx);
    ::unlink(path.c_str());
    // True says that libofx was run, not that it understood the text; readOfx compares the counts.
    return true;
}

}  // namespace

Statement readOfx(std::string_view bytes, const ReadOptions&) {
    Statement st;
    const std::string text = withCharacterReferences(bytes);
    const std::string lower = lowerAnsi(text);
    if (lower.find("<ofx>") == std::string::npos) {
        st.error = "It is not an OFX statement: it has no <OFX> element.";
        return st;
    }
    const std::vector<RawTransaction> raw = rawTransactions(text, lower);
    std::vector<ParsedTransaction> parsed;
    if (!parseWithLibofx(text, parsed, st.error)) return st;
    // Pairs are made by index: with one transaction lost, later names would land on another's date
    // and amount.
    if (parsed.size() != raw.size()) {
        st.error = "The OFX reader took " + std::to_string(parsed.size()) + " of the " + std::to_string(raw.size()) +
                   " transactions the statement holds; it is damaged.";
        return st;
    }
    // A cut statement still gives the transactions it holds; the refusal stands at the last one's
    // line, or at 0 when there are none.
    if (lower.find("</ofx>") == std::string::npos)
        st.refused.push_back({raw.empty() ? 0 : raw.back().line, "the statement ends before </OFX> (it is cut short)"});
    for (std::size_t k = 0; k < raw.size(); ++k) {
        const RawTransaction& r = raw[k];
        const ParsedTransaction& p = parsed[k];
        if (!r.hasDate) {
            st.refused.push_back({r.line, "the transaction has no DTPOSTED"});
            continue;
        }
        // DTPOSTED is YYYYMMDD, then an optional time and zone; the day is the bank's own.
        const std::string day = r.date.substr(0, 8);
        // Digits are checked first, so only the eight-digit form reaches parseDate.
        // "20240315120000[-5:EST]" gives the day "20240315" and passes the test below because its
        // ninth character is a digit.
        const std::int32_t date = day.size() == 8 && day.find_first_not_of("0123456789") == std::string::npos
                                      ? parseDate(day, DateOrder::Auto)
                                      : 0;
        if (date == 0 ||
            (r.date.size() > 8 && (r.date[8] < '0' || r.date[8] > '9') && r.date[8] != '[' && r.date[8] != '.')) {
            st.refused.push_back({r.line, "the date \"" + r.date + "\" is not a date"});
            continue;
        }
        StatementLine out;
        out.line = r.line;
        out.date = date;
        if (!r.hasAmount || !parseAmount(r.amount, DecimalMark::Auto, out.amount)) {
            st.refused.push_back({r.line, r.hasAmount ? "the amount \"" + r.amount + "\" is not a number"
                                                      : std::string("the transaction has no TRNAMT")});
            continue;
        }
        // libofx leaves the NAME of a PAYEE aggregate out.
        out.payee = p.name.empty() ? asUtf8(decodeEntities(r.payeeName)) : asUtf8(p.name);
        out.memo = asUtf8(p.memo);
        out.fitid = p.fitid.empty() ? r.fitid : p.fitid;
        // The card account outranks the transaction type: a POS purchase on a card account is 3,
        // not 4.
        out.payment = p.card ? 3 : p.payment;
        if (p.card) st.creditCard = true;
        st.lines.push_back(std::move(out));
    }
    st.readable = true;
    return st;
}
