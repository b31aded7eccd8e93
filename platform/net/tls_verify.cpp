/*
 * Decides whether a server certificate is acceptable for a host. It builds the certificate's chain
 * for the server-authentication usage, lets the chain's own error bits rule first, and only then
 * runs the SSL policy with the host name. A name mismatch from that policy gets one more check in
 * NamesAddress, which accepts the host when it is an IP address literal listed among the
 * certificate's IP alternative names. Each outcome maps to one Status: kOk, kCertExpired,
 * kCertWrongHost or kCertUntrusted.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include "platform/net/tls_verify.h"

#include <cstring>

#include "platform/core/unique.h"

namespace pg::net {

namespace {

// True when `host` is an IP address literal that the certificate names among its
// alternative names. Wine's SSL policy compares DNS names only.
bool NamesAddress(PCCERT_CONTEXT cert, const std::wstring& host) {
    // Big enough for either address family; length records how many of these bytes InetPtonW
    // filled, 4 for IPv4 and 16 for IPv6.
    unsigned char address[16];
    DWORD length = 0;
    if (InetPtonW(AF_INET, host.c_str(), address) == 1) {
        length = 4;
    } else if (InetPtonW(AF_INET6, host.c_str(), address) == 1) {
        length = 16;
    } else {
        return false;
    }
    PCERT_EXTENSION ext =
        CertFindExtension(szOID_SUBJECT_ALT_NAME2, cert->pCertInfo->cExtension, cert->pCertInfo->rgExtension);
    if (!ext) return false;
    UniqueLocal<CERT_ALT_NAME_INFO> names;
    DWORD size = 0;
    // With CRYPT_DECODE_ALLOC_FLAG the decoder allocates the decoded structure itself and stores
    // its pointer through names.put().
    if (!CryptDecodeObjectEx(X509_ASN_ENCODING, X509_ALTERNATE_NAME, ext->Value.pbData, ext->Value.cbData,
                             CRYPT_DECODE_ALLOC_FLAG, nullptr, names.put(), &size)) {
        return false;
    }
    for (DWORD i = 0; i < names->cAltEntry; ++i) {
        const CERT_ALT_NAME_ENTRY& e = names->rgAltEntry[i];
        // Only IP entries of the same length are compared, so an IPv4 host never matches an IPv6
        // entry; both sides hold the address bytes in network order.
        if (e.dwAltNameChoice == CERT_ALT_NAME_IP_ADDRESS && e.IPAddress.cbData == length &&
            std::memcmp(e.IPAddress.pbData, address, length) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

Status VerifyServerCertificate(PCCERT_CONTEXT cert, const std::wstring& host) {
    // The OID literal is copied into a writable array because rgpszUsageIdentifier takes non-const
    // LPSTR pointers.
    char server_auth[] = szOID_PKIX_KP_SERVER_AUTH;
    LPSTR usages[] = {server_auth};
    CERT_CHAIN_PARA para = {};
    para.cbSize = sizeof para;
    // With AND and a single identifier, every certificate in the chain must allow server
    // authentication, or the chain's error bits report it.
    para.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
    para.RequestedUsage.Usage.cUsageIdentifier = 1;
    para.RequestedUsage.Usage.rgpszUsageIdentifier = usages;
    UniqueCertChain chain;
    // A null engine means the default chain engine, and the certificate's own store supplies the
    // intermediates that came with it.
    if (!CertGetCertificateChain(nullptr, cert, nullptr, cert->hCertStore, &para, 0, nullptr, chain.put())) {
        return Status::kCertUntrusted;
    }
    // Wine's policy check passes a chain whose issuer it never found, so the chain's
    // own error bits decide first.
    const DWORD chain_errors = chain->TrustStatus.dwErrorStatus;
    Status result = Status::kOk;
    // Expiry is tested first, so an expired chain reports kCertExpired even when other error bits
    // are set too.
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
        if (!CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain.get(), &policy, &status)) {
            result = Status::kCertUntrusted;
        } else if (status.dwError == static_cast<DWORD>(CERT_E_CN_NO_MATCH)) {
            result = NamesAddress(cert, host) ? Status::kOk : Status::kCertWrongHost;
        } else if (status.dwError == static_cast<DWORD>(CERT_E_EXPIRED)) {
            result = Status::kCertExpired;
        } else if (status.dwError != 0) {
            result = Status::kCertUntrusted;
        }
    }
    return result;
}

}  // namespace pg::net
