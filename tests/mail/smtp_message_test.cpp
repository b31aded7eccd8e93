/*
 * Tests the plain-text mail layer. CheckMailbox must accept only a bare address and reject empty
 * input, spaces, control bytes, angle brackets, extra or missing parts around the at sign, and
 * non-ASCII. FormatMailDate must turn Unix seconds into an RFC 5322 date in UTC. BuildMessage
 * output is split by the local Parse helper, its headers are checked one by one, and its body
 * lines are bounded and decoded back through base64. Parse and DecodeWords handle only the shapes
 * BuildMessage is expected to emit.
 */
#include "mail/smtp_message.h"

#include "fake_smtp_server.h"
#include "platform/core/encoding.h"

#include <gtest/gtest.h>

#include <map>

namespace pg {
namespace {

TEST(Mailbox, OnlyBareAddressesPass) {
    const struct {
        std::string box;
        MailboxCheck want;
    } cases[] = {
        {"user@example.com", MailboxCheck::kOk},
        {"a.b+tag@sub.example.org", MailboxCheck::kOk},
        {"12345@qq.com", MailboxCheck::kOk},
        {"", MailboxCheck::kEmpty},
        {"userexample.com", MailboxCheck::kInvalid},
        {"a@b@c", MailboxCheck::kInvalid},
        {"@example.com", MailboxCheck::kInvalid},
        {"user@", MailboxCheck::kInvalid},
        {"user@example.com\r\nRCPT TO:<x@y>", MailboxCheck::kInvalid},
        {"user@exa\nmple.com", MailboxCheck::kInvalid},
        {"user@example.com>", MailboxCheck::kInvalid},
        {"<user@example.com", MailboxCheck::kInvalid},
        {"user @example.com", MailboxCheck::kInvalid},
        {" user@example.com", MailboxCheck::kInvalid},
        {"user\t@example.com", MailboxCheck::kInvalid},
        {std::string("user\0@example.com", 17), MailboxCheck::kInvalid},
        {"填写发信邮箱,可自发自收", MailboxCheck::kInvalid},
        {"用户@example.com", MailboxCheck::kInvalid},
    };
    // The case index goes into each failure message, so a failing row can be found in the table.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(CheckMailbox(cases[i].box), cases[i].want) << "case " << i;
}

// The cases include the epoch, a leap day, and one second before the epoch, which checks negative
// times.
TEST(MailDate, Rfc5322InUtc) {
    const struct {
        std::int64_t t;
        const char* want;
    } cases[] = {
        {0, "Thu, 01 Jan 1970 00:00:00 +0000"},
        {951782400, "Tue, 29 Feb 2000 00:00:00 +0000"},
        {1797126977, "Sun, 13 Dec 2026 01:56:17 +0000"},
        {4102444799, "Thu, 31 Dec 2099 23:59:59 +0000"},
        {-1, "Wed, 31 Dec 1969 23:59:59 +0000"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(FormatMailDate(cases[i].t), cases[i].want) << "case " << i;
}

struct Parsed {
    // Folded header lines are appended to the value with their leading space kept.
    std::map<std::string, std::string> headers;  // unfolded
    std::vector<std::string> header_order;
    // Everything after the first blank line, still in base64 with CR LF line ends.
    std::string body;  // raw, CR LF lines
};

Parsed Parse(const std::string& m) {
    Parsed p;
    size_t split = m.find("\r\n\r\n");
    EXPECT_NE(split, std::string::npos);
    // The head keeps the CR LF of its last header, so the loop below finds an end for every line;
    // for example "A: 1\r\n\r\nxy" gives the head "A: 1\r\n" and the body "xy".
    std::string head = m.substr(0, split + 2);
    p.body = m.substr(split + 4);
    std::string last;
    size_t pos = 0;
    while (pos < head.size()) {
        size_t end = head.find("\r\n", pos);
        std::string line = head.substr(pos, end - pos);
        pos = end + 2;
        // A line that starts with a space continues the previous header, so it goes to last
        // instead of starting a new entry.
        if (!line.empty() && line[0] == ' ') {
            p.headers[last] += line;
            continue;
        }
        size_t colon = line.find(": ");
        last = line.substr(0, colon);
        // header_order gets one entry per header line, so a repeated header raises its size even
        // though the map keeps only the last value.
        p.header_order.push_back(last);
        p.headers[last] = line.substr(colon + 2);
    }
    return p;
}

// Concatenates only the base64 payloads of UTF-8 encoded words and drops anything between them;
// for example "=?UTF-8?B?YQ==?= =?UTF-8?B?Yg==?=" gives "ab".
std::string DecodeWords(std::string v) {
    std::string out;
    size_t pos = 0;
    while ((pos = v.find("=?UTF-8?B?", pos)) != std::string::npos) {
        // 10 is the length of the "=?UTF-8?B?" prefix.
        size_t end = v.find("?=", pos + 10);
        out += test::Base64Decode(v.substr(pos + 10, end - pos - 10));
        pos = end + 2;
    }
    return out;
}

TEST(Message, HeaderAndBodyAsSent) {
    // Each expected text is GbkToUtf8 of the input, so BuildMessage is expected to convert the
    // subject and body it is given.
    const std::string subject = "[进程守护]异常通知";
    const struct {
        std::string body;
        std::string want_utf8;
    } cases[] = {
        {"这是一条测试邮件", GbkToUtf8("这是一条测试邮件")},
        {"第一行\r\n第二行\n第三行", GbkToUtf8("第一行\r\n第二行\r\n第三行")},
        {std::string(300, 'x'), std::string(300, 'x')},
        {".\r\n.", ".\r\n."},
        {"", ""},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        MailMessage mail{"me@example.com", "me@example.com", subject, cases[i].body};
        // A fixed time and id make Date and Message-ID exact; the id gets the domain of the
        // addresses.
        std::string m = BuildMessage(mail, 1797126977, "abc123");
        // CR LF throughout: no lone LF or CR.
        for (size_t k = 0; k < m.size(); ++k) {
            if (m[k] == '\n') {
                ASSERT_TRUE(k > 0 && m[k - 1] == '\r') << "case " << i << " at " << k;
            }
            if (m[k] == '\r') {
                ASSERT_TRUE(k + 1 < m.size() && m[k + 1] == '\n') << "case " << i << " at " << k;
            }
        }
        Parsed p = Parse(m);
        EXPECT_EQ(p.headers["Date"], "Sun, 13 Dec 2026 01:56:17 +0000") << "case " << i;
        EXPECT_EQ(p.headers["From"], "<me@example.com>") << "case " << i;
        EXPECT_EQ(p.headers["To"], "<me@example.com>") << "case " << i;
        EXPECT_EQ(DecodeWords(p.headers["Subject"]), GbkToUtf8(subject)) << "case " << i;
        EXPECT_EQ(p.headers["Message-ID"], "<abc123@example.com>") << "case " << i;
        EXPECT_EQ(p.headers["MIME-Version"], "1.0") << "case " << i;
        EXPECT_EQ(p.headers["Content-Type"], "text/plain; charset=UTF-8") << "case " << i;
        EXPECT_EQ(p.headers["Content-Transfer-Encoding"], "base64") << "case " << i;
        // Exactly the eight headers checked above, with no extra or repeated ones.
        EXPECT_EQ(p.header_order.size(), 8u) << "case " << i;
        size_t pos = 0;
        // Every body line must end in CR LF and carry at most 76 characters. If a line lacked its
        // CR LF, find would return npos and the length check would fail.
        while (pos < p.body.size()) {
            size_t end = p.body.find("\r\n", pos);
            EXPECT_LE(end - pos, 76u) << "case " << i;
            pos = end + 2;
        }
        EXPECT_EQ(test::Base64Decode(p.body), cases[i].want_utf8) << "case " << i;
    }
}

}  // namespace
}  // namespace pg
