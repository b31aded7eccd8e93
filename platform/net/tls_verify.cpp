#include "platform/net/tls_verify.h"

namespace pg::net {

Status VerifyServerCertificate(PCCERT_CONTEXT cert, const std::wstring& host) {
    char server_auth[] = szOID_PKIX_KP_SERVER_AUTH;
    LPSTR usages[] = {server_auth};
    CERT_CHAIN_PARA para = {};
    para.cbSize = sizeof para;
    para.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
    para.RequestedUsage.Usage.cUsageIdentifier = 1;
    para.RequestedUsage.Usage.rgpszUsageIdentifier = usages;
    PCCERT_CHAIN_CONTEXT chain = nullptr;
    if (!CertGetCertificateChain(nullptr, cert, nullptr, cert->hCertStore, &para, 0, nullptr, &chain)) {
        return Status::kCertUntrusted;
    }
    // Wine's policy check passes a chain whose issuer it never found, so the chain's
    // own error bits decide first.
    const DWORD chain_errors = chain->TrustStatus.dwErrorStatus;
    Status result = Status::kOk;
    if (chain_errors & CERT_TRUST_IS_NOT_TIME_VALID) {
        result = Status::kCertExpired;
    } else if (chain_errors != CERT_TRUST_NO_ERROR) {
        result = Status::kCertUntrusted;
    } else {
        SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl = {};
        ssl.cbStruct = sizeof ssl;
        ssl.dwAuthType = AUTHTYPE_SERVER;
        ssl.pwszServerName = const_cast<wchar_t*>(host.c_str());
        CERT_CHAIN_POLICY_PARA policy = {};
        policy.cbSize = sizeof policy;
        policy.pvExtraPolicyPara = &ssl;
        CERT_CHAIN_POLICY_STATUS status = {};
        status.cbSize = sizeof status;
        if (!CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain, &policy, &status)) {
            result = Status::kCertUntrusted;
        } else if (status.dwError == static_cast<DWORD>(CERT_E_CN_NO_MATCH)) {
            result = Status::kCertWrongHost;
        } else if (status.dwError == static_cast<DWORD>(CERT_E_EXPIRED)) {
            result = Status::kCertExpired;
        } else if (status.dwError != 0) {
            result = Status::kCertUntrusted;
        }
    }
    CertFreeCertificateChain(chain);
    return result;
}

}  // namespace pg::net
