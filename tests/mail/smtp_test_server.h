// The loopback test SMTP servers (tools/smtp) as seen from a Windows test program:
// their ports, the mails they recorded, and trust in their test-only authority.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace pg::test {

// Port of one server by its name ("starttls", "implicit", ...); 0 when unknown.
int SmtpTestPort(const char* name);

// The loopback address of the implicit-TLS server on port 465; empty when that
// port could not be bound where the servers run.
std::string SmtpTestHost465();

// Adds the servers' test certificate authority to this Wine prefix's trusted roots;
// true when a chain engine made afterwards trusts it. Call it before this process
// checks its first certificate: the process's default chain engine keeps the roots
// it found when it was made.
bool TrustSmtpTestAuthority();

// Trusts the test authority before a test program's first test, so before the process
// checks a certificate: ::testing::AddGlobalTestEnvironment(new SmtpTestAuthority).
class SmtpTestAuthority : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(TrustSmtpTestAuthority()); }
};

using MailRecord = std::map<std::string, std::string>;  // values UTF-8

// Forgets every recorded mail and AUTH attempt.
void ClearSmtpRecords();
// The mails recorded so far, in arrival order.
std::vector<MailRecord> RecordedMails();
// Waits until at least `count` mails are recorded or `limit` passes.
std::vector<MailRecord> WaitForMails(size_t count, std::chrono::milliseconds limit);
// Lines of the AUTH log ("server tls=1 mechanism=PLAIN ok=1").
std::vector<std::string> AuthAttempts();

// The test servers' accepted credentials, GBK.
extern const char kTestUser[];
extern const char kTestPassword[];

}  // namespace pg::test
