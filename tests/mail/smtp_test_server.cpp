#include "smtp_test_server.h"

#include <windows.h>
#include <wincrypt.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/core/unique.h"
#include "tests/support/test_env.h"

namespace pg::test {

const char kTestUser[] = "测试用户";
const char kTestPassword[] = "授权码-pass";

namespace {

std::string ReadAll(const std::wstring& path) {
    // The file is opened with read, write and delete sharing, so the server can still write or
    // remove it. A file that cannot be opened reads as empty.
    UniqueFile h(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, 0, nullptr));
    if (!h) return {};
    std::string out;
    char buf[8192];
    DWORD n = 0;
    while (ReadFile(h.get(), buf, sizeof buf, &n, nullptr) && n > 0) out.append(buf, n);
    return out;
}

// Sorted by full path, so mail order follows the file names.
std::vector<std::wstring> MailFiles() {
    std::vector<std::wstring> names;
    std::wstring dir = WindowsPath(Env("PG_SMTP_DIR") + "/mails");
    WIN32_FIND_DATAW fd;
    UniqueFind h(FindFirstFileW((dir + L"\\*.txt").c_str(), &fd));
    if (!h) return names;
    do names.push_back(dir + L"\\" + fd.cFileName);
    while (FindNextFileW(h.get(), &fd));
    std::sort(names.begin(), names.end());
    return names;
}

// \n becomes LF, \r becomes CR, and any other escaped character stands for itself, so "\\" gives
// one backslash. A lone trailing backslash is kept.
std::string Unescape(const std::string& v) {
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '\\' && i + 1 < v.size()) {
            char c = v[++i];
            out += c == 'n' ? '\n' : c == 'r' ? '\r' : c;
        } else {
            out += v[i];
        }
    }
    return out;
}

}  // namespace

int SmtpTestPort(const char* name) {
    std::string key = "PG_SMTP_PORT_";
    // The name is upper-cased onto the prefix, so "starttls" reads PG_SMTP_PORT_STARTTLS. atoi
    // gives 0 when the variable is unset or not a number.
    for (const char* p = name; *p; ++p) key += static_cast<char>(toupper(static_cast<unsigned char>(*p)));
    return std::atoi(Env(key.c_str()).c_str());
}

std::string SmtpTestHost465() { return Env("PG_SMTP_HOST_PORT465"); }

namespace {

// True when a chain engine made now takes the certificate as a trusted root.
bool TrustedNow(PCCERT_CONTEXT ca) {
    CERT_CHAIN_ENGINE_CONFIG config = {};
    config.cbSize = sizeof config;
    UniqueChainEngine engine;
    if (!CertCreateCertificateChainEngine(&config, engine.put())) return false;
    CERT_CHAIN_PARA para = {};
    para.cbSize = sizeof para;
    UniqueCertChain chain;
    // Builds the chain of the CA certificate alone; any trust error flag counts as untrusted.
    return CertGetCertificateChain(engine.get(), ca, nullptr, nullptr, &para, 0, nullptr, chain.put()) &&
           chain.get()->TrustStatus.dwErrorStatus == CERT_TRUST_NO_ERROR;
}

}  // namespace

bool TrustSmtpTestAuthority() {
    std::string der = ReadAll(WindowsPath(Env("PG_SMTP_DIR") + "/ca.der"));
    // A missing or empty file, or bytes that do not parse as a certificate, give false.
    if (der.empty()) return false;
    UniqueCertContext ca(CertCreateCertificateContext(X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()),
                                                      static_cast<DWORD>(der.size())));
    if (!ca) return false;
    // The current user's Root store: the machine's Root store under Wine is filled
    // with the host's certificates by the first process that opens it.
    bool added = false;
    {
        UniqueCertStore store(CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root"));
        added = store &&
                CertAddCertificateContextToStore(store.get(), ca.get(), CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
    }  // the store is written to the registry when it closes, before the check
    // True only if the add succeeded and the chain check then finds the certificate trusted.
    return added && TrustedNow(ca.get());
}

void ClearSmtpRecords() {
    // Delete failures are ignored.
    for (const std::wstring& f : MailFiles()) DeleteFileW(f.c_str());
    DeleteFileW(WindowsPath(Env("PG_SMTP_DIR") + "/auth.log").c_str());
}

std::vector<MailRecord> RecordedMails() {
    std::vector<MailRecord> mails;
    for (const std::wstring& f : MailFiles()) {
        MailRecord m;
        std::istringstream in(ReadAll(f));
        std::string line;
        while (std::getline(in, line)) {
            size_t eq = line.find('=');
            // Lines without '=' are skipped, and a repeated key keeps its last value.
            if (eq != std::string::npos) m[line.substr(0, eq)] = Unescape(line.substr(eq + 1));
        }
        mails.push_back(std::move(m));
    }
    return mails;
}

// Polls every 20 ms. At the deadline it returns whatever is recorded, possibly fewer than count,
// so callers must check the size.
std::vector<MailRecord> WaitForMails(size_t count, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        std::vector<MailRecord> mails = RecordedMails();
        if (mails.size() >= count || std::chrono::steady_clock::now() >= deadline) return mails;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// One entry per line of auth.log; empty when the file is absent.
std::vector<std::string> AuthAttempts() {
    std::vector<std::string> out;
    std::istringstream in(ReadAll(WindowsPath(Env("PG_SMTP_DIR") + "/auth.log")));
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
}

}  // namespace pg::test
