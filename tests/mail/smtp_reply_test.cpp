/*
 * Tests SmtpReplyReader, which is fed network chunks cut at any point and hands out whole replies
 * through Next, turning Bad on malformed input. The cases cover replies split across chunks,
 * multi-line replies, pipelined replies, a line-length limit that holds wherever the cuts fall,
 * and a limit on continuation lines. ParseEhlo must read STARTTLS and the PLAIN and LOGIN
 * mechanisms only from extension lines. DescribeReply must give a short, printable summary of a
 * reply.
 */
#include "mail/smtp_reply.h"

#include <gtest/gtest.h>

namespace pg {
namespace {

// The reader is drained after every Feed, so each reply appears as soon as its last line is
// complete.
TEST(ReplyReader, CutsRepliesFromTheStream) {
    const struct {
        std::vector<std::string> chunks;
        std::vector<int> codes;             // replies expected, in order
        std::vector<size_t> line_counts;
        bool bad;
    } cases[] = {
        {{"220 ready\r\n"}, {220}, {1}, false},
        {{"220"}, {}, {}, false},
        {{"22", "0 rea", "dy\r", "\n"}, {220}, {1}, false},
        {{"250-a\r\n250-b\r\n250 c\r\n"}, {250}, {3}, false},
        {{"250-a\r\n250-b\r\n"}, {}, {}, false},
        {{"250 ok\r\n354 go\r\n"}, {250, 354}, {1, 1}, false},
        {{"250\r\n"}, {250}, {1}, false},
        {{"250 bare lf\n"}, {250}, {1}, false},
        {{"25x nope\r\n"}, {}, {}, true},
        {{"250-a\r\n251 b\r\n"}, {}, {}, true},
        {{"hello\r\n"}, {}, {}, true},
        {{"199 low\r\n"}, {}, {}, true},
        {{"250_x\r\n"}, {}, {}, true},
        {{std::string(5000, '2')}, {}, {}, true},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SmtpReplyReader r;
        std::vector<SmtpReply> got;
        for (const std::string& c : cases[i].chunks) {
            r.Feed(c);
            while (auto reply = r.Next()) got.push_back(*reply);
        }
        ASSERT_EQ(got.size(), cases[i].codes.size()) << "case " << i;
        for (size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(got[k].code, cases[i].codes[k]) << "case " << i;
            EXPECT_EQ(got[k].lines.size(), cases[i].line_counts[k]) << "case " << i;
        }
        EXPECT_EQ(r.Bad(), cases[i].bad) << "case " << i;
    }
}

// The longest line allowed is taken, and one byte more refused, wherever the
// network cuts the stream (also between its CR and LF).
TEST(ReplyReader, LongestLineDoesNotDependOnTheCuts) {
    const size_t kLongest = 4096;
    for (size_t length : {kLongest, kLongest + 1}) {
        // A line of length bytes before its CR LF: "220 " plus length - 4 x's. Cut length + 1
        // falls between the CR and the LF.
        const std::string stream = "220 " + std::string(length - 4, 'x') + "\r\n";
        for (size_t cut : {size_t{0}, length - 1, length, length + 1}) {
            SmtpReplyReader r;
            r.Feed(stream.substr(0, cut));
            std::optional<SmtpReply> reply = r.Next();
            if (!reply) {
                r.Feed(stream.substr(cut));
                reply = r.Next();
            }
            EXPECT_EQ(reply.has_value(), length == kLongest) << "length " << length << ", cut " << cut;
            EXPECT_EQ(r.Bad(), length != kLongest) << "length " << length << ", cut " << cut;
        }
    }
}

TEST(ReplyReader, ManyContinuationLinesAreRefused) {
    SmtpReplyReader r;
    // Each line is far below the length limit, so only the number of continuation lines can make
    // the reader bad; the loop stops once it is.
    for (int i = 0; i < 20000 && !r.Bad(); ++i) {
        r.Feed("250-xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\r\n");
        EXPECT_FALSE(r.Next().has_value());
    }
    EXPECT_TRUE(r.Bad());
}

SmtpReply Ehlo(std::vector<std::string> lines) { return SmtpReply{250, std::move(lines)}; }

TEST(Ehlo, ReadsStartTlsAndAuthMechanisms) {
    const struct {
        SmtpReply reply;
        bool starttls, plain, login;
    } cases[] = {
        {Ehlo({"smtp.example greets", "PIPELINING", "STARTTLS", "AUTH PLAIN LOGIN"}), true, true, true},
        {Ehlo({"smtp.example", "AUTH LOGIN"}), false, false, true},
        {Ehlo({"smtp.example", "auth=login plain"}), false, true, true},
        {Ehlo({"smtp.example", "AUTH CRAM-MD5 XOAUTH2"}), false, false, false},
        {Ehlo({"smtp.example", "starttls"}), true, false, false},
        {Ehlo({"STARTTLS AUTH PLAIN"}), false, false, false},  // the greeting line is no extension
        {Ehlo({"smtp.example", "X-AUTH PLAIN", "STARTTLSX"}), false, false, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        EhloCapabilities c = ParseEhlo(cases[i].reply);
        EXPECT_EQ(c.starttls, cases[i].starttls) << "case " << i;
        EXPECT_EQ(c.auth_plain, cases[i].plain) << "case " << i;
        EXPECT_EQ(c.auth_login, cases[i].login) << "case " << i;
    }
}

TEST(DescribeReply, CodeAndFirstLineInPrintableAscii) {
    EXPECT_EQ(DescribeReply(SmtpReply{550, {"5.1.1 no such user", "second"}}), "550 5.1.1 no such user");
    EXPECT_EQ(DescribeReply(SmtpReply{554, {}}), "554");
    // The escape byte and the 0xff byte each become '?'.
    EXPECT_EQ(DescribeReply(SmtpReply{550, {"a\x1b[2Jb\xff"}}), "550 a?[2Jb?");
    // A long first line is cut so the result is at most 120 characters.
    EXPECT_LE(DescribeReply(SmtpReply{550, {std::string(1000, 'x')}}).size(), 120u);
}

}  // namespace
}  // namespace pg
