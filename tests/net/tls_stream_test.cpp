// The TLS stream's handshake against a scripted security provider and channel: on
// every way out of a failed handshake, each buffer the provider allocated, each
// credential and each context goes back to it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/net/tls_stream.h"

namespace pg::net {
namespace {

// One InitializeSecurityContext step of the script.
struct Step {
    // The status Initialize returns for this step.
    SECURITY_STATUS result;
    bool token;  // the provider allocates an output token
};

// Counts what the fakes handed out and still hold, plus totals. It is global because the function
// table holds plain function pointers with no place for a context.
struct Provider {
    std::vector<Step> steps;
    size_t next = 0;
    int credentials = 0;  // acquired and not yet freed
    int contexts = 0;     // made and not yet deleted
    int buffers = 0;      // allocated and not yet freed
    int credentials_acquired = 0, contexts_made = 0, buffers_allocated = 0;
} g_provider;

// Stamps the credential handle with 100, so the free can check that it gets that same handle back.
SECURITY_STATUS SEC_ENTRY Acquire(SEC_WCHAR*, SEC_WCHAR*, unsigned long, void*, void*, SEC_GET_KEY_FN, void*,
                                  PCredHandle credentials, PTimeStamp) {
    credentials->dwLower = credentials->dwUpper = 100;
    ++g_provider.credentials;
    ++g_provider.credentials_acquired;
    return SEC_E_OK;
}

SECURITY_STATUS SEC_ENTRY FreeCredentialsHandleFake(PCredHandle credentials) {
    EXPECT_EQ(credentials->dwLower, 100u);
    --g_provider.credentials;
    return SEC_E_OK;
}

// Plays the next step of the script. A call past the end fails the test, so a stream that keeps
// calling after the script is spent shows up.
SECURITY_STATUS SEC_ENTRY Initialize(PCredHandle, PCtxtHandle context, SEC_WCHAR*, unsigned long, unsigned long,
                                     unsigned long, PSecBufferDesc, unsigned long, PCtxtHandle new_context,
                                     PSecBufferDesc output, unsigned long*, PTimeStamp) {
    if (g_provider.next >= g_provider.steps.size()) {
        ADD_FAILURE() << "a step beyond the script";
        return SEC_E_INTERNAL_ERROR;
    }
    const Step step = g_provider.steps[g_provider.next++];
    if (step.token) {
        // Allocated with new[] so that FreeBuffer's delete[] matches it.
        output->pBuffers[0].pvBuffer = new char[5]{'t', 'o', 'k', 'e', 'n'};
        output->pBuffers[0].cbBuffer = 5;
        ++g_provider.buffers;
        ++g_provider.buffers_allocated;
    }
    // A context is made only by a call without an existing context that succeeds or continues, so
    // a failing first step leaves no context to delete.
    if (!context && new_context && (step.result == SEC_E_OK || step.result == SEC_I_CONTINUE_NEEDED)) {
        new_context->dwLower = new_context->dwUpper = 200;
        ++g_provider.contexts;
        ++g_provider.contexts_made;
    }
    return step.result;
}

SECURITY_STATUS SEC_ENTRY DeleteContextFake(PCtxtHandle context) {
    EXPECT_EQ(context->dwLower, 200u);
    --g_provider.contexts;
    return SEC_E_OK;
}

SECURITY_STATUS SEC_ENTRY FreeBuffer(void* buffer) {
    delete[] static_cast<char*>(buffer);
    --g_provider.buffers;
    return SEC_E_OK;
}

// Only the five entries the fakes supply are set; the value-initialized table leaves the rest
// null.
SecurityFunctionTableW MakeTable() {
    SecurityFunctionTableW table{};
    table.AcquireCredentialsHandleW = Acquire;
    table.FreeCredentialsHandle = FreeCredentialsHandleFake;
    table.InitializeSecurityContextW = Initialize;
    table.DeleteSecurityContext = DeleteContextFake;
    table.FreeContextBuffer = FreeBuffer;
    return table;
}

// The server's side of the wire: what it receives, and what it answers each time.
class ScriptedChannel : public RawChannel {
public:
    Status send_result = Status::kOk;
    Status receive_result = Status::kOk;
    std::string sent;

    // Bytes are kept only when the send succeeds, so sent shows what reached the server.
    Status SendRaw(const char* data, std::size_t size) override {
        if (send_result == Status::kOk) sent.append(data, size);
        return send_result;
    }
    // Each successful receive appends the same bytes. The fake Initialize ignores its input, so
    // what they say does not matter.
    Status ReceiveRaw(std::string& out) override {
        if (receive_result == Status::kOk) out += "server bytes";
        return receive_result;
    }
};

struct Case {
    const char* what;
    std::vector<Step> steps;
    Status send_result, receive_result;
    Status expected;
};

// In the last case the provider allocates tokens at steps 1, 3 and 4, so three buffers must come
// back, and all four steps must be taken before the stream gives up.
const Case kCases[] = {
    {"the first step fails with an alert token", {{SEC_E_INTERNAL_ERROR, true}}, Status::kOk, Status::kOk,
     Status::kFailed},
    {"the first step fails without a token", {{SEC_E_INTERNAL_ERROR, false}}, Status::kOk, Status::kOk,
     Status::kFailed},
    {"the first step ends at once, which a TLS client never does", {{SEC_E_OK, true}}, Status::kOk, Status::kOk,
     Status::kFailed},
    {"the first token cannot be sent", {{SEC_I_CONTINUE_NEEDED, true}}, Status::kClosed, Status::kOk,
     Status::kClosed},
    {"the server does not answer", {{SEC_I_CONTINUE_NEEDED, true}}, Status::kOk, Status::kTimeout,
     Status::kTimeout},
    {"a later step fails with an alert token",
     {{SEC_I_CONTINUE_NEEDED, true}, {SEC_E_ILLEGAL_MESSAGE, true}}, Status::kOk, Status::kOk, Status::kFailed},
    {"more input, a client certificate asked for, then a failure",
     {{SEC_I_CONTINUE_NEEDED, true}, {SEC_E_INCOMPLETE_MESSAGE, false}, {SEC_I_INCOMPLETE_CREDENTIALS, true},
      {SEC_E_CERT_UNKNOWN, true}},
     Status::kOk, Status::kOk, Status::kFailed},
};

class TlsStreamTest : public ::testing::Test {
protected:
    // The table installed here is what the stream under test calls into; TearDown puts back
    // whatever was there before.
    void SetUp() override { previous_ = ReplaceSecurityInterface(&table_); }
    void TearDown() override { ReplaceSecurityInterface(previous_); }

    SecurityFunctionTableW table_ = MakeTable();
    const SecurityFunctionTableW* previous_ = nullptr;
};

TEST_F(TlsStreamTest, AFailedHandshakeGivesBackEverythingTheProviderHandedOut) {
    for (size_t i = 0; i < std::size(kCases); ++i) {
        const Case& c = kCases[i];
        SCOPED_TRACE(testing::Message() << "case " << i << ": " << c.what);
        // Each case starts from zeroed counters, with only the script set.
        g_provider = Provider{c.steps};
        ScriptedChannel channel;
        channel.send_result = c.send_result;
        channel.receive_result = c.receive_result;
        {
            TlsStream stream(channel);
            EXPECT_EQ(stream.Start(L"mail.example"), c.expected);
            EXPECT_FALSE(stream.Active());
            EXPECT_EQ(g_provider.next, c.steps.size()) << "steps taken";
            EXPECT_EQ(g_provider.buffers, 0) << "tokens left after the handshake";
        }
        EXPECT_EQ(g_provider.credentials, 0);
        EXPECT_EQ(g_provider.contexts, 0);
        EXPECT_EQ(g_provider.buffers, 0);
        // Exactly one acquisition per case, whichever way the handshake fails.
        EXPECT_EQ(g_provider.credentials_acquired, 1);
    }
}

TEST_F(TlsStreamTest, TheFirstTokenGoesToTheServerAsTheProviderMadeIt) {
    g_provider = Provider{{{SEC_I_CONTINUE_NEEDED, true}, {SEC_E_ILLEGAL_MESSAGE, false}}};
    ScriptedChannel channel;
    TlsStream stream(channel);
    EXPECT_EQ(stream.Start(L"mail.example"), Status::kFailed);
    // Only the first step makes a token, so exactly its five bytes reach the server.
    EXPECT_EQ(channel.sent, "token");
    EXPECT_TRUE(stream.HasContext()) << "a stream whose handshake made a context does not start over";
    // The first Start uses both steps of the script. A step taken here would fail the test through
    // Initialize, and the acquisition count shows that no new credentials were taken.
    EXPECT_EQ(stream.Start(L"mail.example"), Status::kFailed);
    EXPECT_EQ(g_provider.credentials_acquired, 1);
}

}  // namespace
}  // namespace pg::net
