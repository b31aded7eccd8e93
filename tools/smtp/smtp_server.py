#!/usr/bin/python3
"""Loopback SMTP servers for the mail tests and benchmark (TEST USE ONLY).

Makes a throw-away test certificate authority and server certificates in DIR,
then serves on 127.0.0.1, each on a free port:
  starttls   STARTTLS required, AUTH required (PLAIN and LOGIN), good certificate
  implicit   TLS from the first byte, AUTH required, good certificate
  plain      no TLS at all; offers AUTH in clear (a client must not use it)
  loginonly  like starttls, but offers only AUTH LOGIN
  askcert    like starttls, but the handshake asks for a client certificate
  wronghost  STARTTLS with a certificate for another host name
  untrusted  STARTTLS with a certificate from an unknown authority (sent along)
  noissuer   STARTTLS with a certificate whose issuer is neither sent nor known
  expired    STARTTLS with an expired certificate from the test authority
  dropdata   plain SMTP that drops the connection while the message arrives
  dropafter  plain SMTP that drops the connection right after EHLO
  silent     accepts connections and never says anything
  port465    implicit TLS on the real port 465 of a free 127.0.0.N (only when we may
             bind it, e.g. as root); its certificate also names that address
Every accepted mail is written to DIR/mails/<n>-<server>.txt (key=value lines,
UTF-8, values escaped); every AUTH attempt to DIR/auth.log. When all listen,
DIR/ports.env holds PG_SMTP_PORT_<NAME>=port lines and DIR/ready appears.
Recipients starting with "nobody@" are refused with 550.
"""
import argparse
import asyncio
import datetime
import email
import email.policy
import ipaddress
import random
import itertools
import os
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult
from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec, rsa
from cryptography.x509.oid import ExtendedKeyUsageOID, NameOID

USER = "测试用户"
PASSWORD = "授权码-pass"


def _name(cn):
    return x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, cn)])


def make_ca(cn):
    # RSA, not ECDSA: Wine 8's crypt32 rejects an ECDSA signature whose r or s has a
    # zero top byte (about 1 in 128 signatures), and every certificate here is
    # signed by one of these keys. The leaves' own keys only sign TLS handshakes,
    # which GnuTLS checks, so they stay ECDSA (quick to make).
    key = rsa.generate_private_key(public_exponent=65537, key_size=2048)
    now = datetime.datetime.now(datetime.timezone.utc)
    cert = (x509.CertificateBuilder().subject_name(_name(cn)).issuer_name(_name(cn))
            .public_key(key.public_key()).serial_number(x509.random_serial_number())
            .not_valid_before(now - datetime.timedelta(days=1))
            .not_valid_after(now + datetime.timedelta(days=30))
            .add_extension(x509.BasicConstraints(ca=True, path_length=0), critical=True)
            .add_extension(x509.KeyUsage(digital_signature=True, key_cert_sign=True, crl_sign=True,
                                         content_commitment=False, key_encipherment=False,
                                         data_encipherment=False, key_agreement=False,
                                         encipher_only=False, decipher_only=False), critical=True)
            .add_extension(x509.SubjectKeyIdentifier.from_public_key(key.public_key()), critical=False)
            .sign(key, hashes.SHA256()))
    return key, cert


def make_leaf(ca_key, ca_cert, host, not_before, not_after, ips=()):
    key = ec.generate_private_key(ec.SECP256R1())
    cert = (x509.CertificateBuilder().subject_name(_name(host)).issuer_name(ca_cert.subject)
            .public_key(key.public_key()).serial_number(x509.random_serial_number())
            .not_valid_before(not_before).not_valid_after(not_after)
            .add_extension(x509.SubjectAlternativeName(
                [x509.DNSName(host)] + [x509.IPAddress(ipaddress.ip_address(ip)) for ip in ips]),
                critical=False)
            .add_extension(x509.ExtendedKeyUsage([ExtendedKeyUsageOID.SERVER_AUTH]), critical=False)
            .add_extension(x509.BasicConstraints(ca=False, path_length=None), critical=True)
            .add_extension(x509.AuthorityKeyIdentifier.from_issuer_public_key(ca_key.public_key()),
                           critical=False)
            .sign(ca_key, hashes.SHA256()))
    return key, cert


def tls_context(directory, name, key, cert, chain):
    pem = directory + "/" + name + ".pem"
    with open(pem, "wb") as f:
        f.write(key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                                  serialization.NoEncryption()))
        f.write(cert.public_bytes(serialization.Encoding.PEM))
        for c in chain:
            f.write(c.public_bytes(serialization.Encoding.PEM))
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(pem)
    return ctx


def escape(value):
    return value.replace("\\", "\\\\").replace("\r", "\\r").replace("\n", "\\n")


class Recorder:
    def __init__(self, directory):
        self.directory = directory
        self.counter = itertools.count(1)
        os.makedirs(directory + "/mails", exist_ok=True)

    def auth(self, server_name, tls, mechanism, ok):
        with open(self.directory + "/auth.log", "a") as f:
            f.write("%s tls=%d mechanism=%s ok=%d\n" % (server_name, tls, mechanism, ok))

    def mail(self, fields):
        n = next(self.counter)
        path = "%s/mails/%04d-%s.txt" % (self.directory, n, fields["server"])
        with open(path + ".tmp", "w", encoding="utf-8") as f:
            for k, v in fields.items():
                f.write("%s=%s\n" % (k, escape(str(v))))
        os.replace(path + ".tmp", path)


def raw_header(raw, name):
    """The header's value exactly as it arrived (folded lines joined)."""
    head = raw.split(b"\r\n\r\n", 1)[0].decode("ascii", "replace")
    for field in head.replace("\r\n ", " ").split("\r\n"):
        key, _, value = field.partition(": ")
        if key.lower() == name.lower():
            return value
    return ""


def is_tls(server):
    return server.transport is not None and server.transport.get_extra_info("ssl_object") is not None


class Handler:
    def __init__(self, name, recorder):
        self.name = name
        self.recorder = recorder

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower().startswith("nobody@"):
            return "550 5.1.1 <%s>: mailbox unavailable" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        raw = envelope.original_content
        msg = email.message_from_bytes(raw, policy=email.policy.default)
        body = msg.get_content() if msg.get_content_maintype() == "text" else ""
        lines = raw.split(b"\r\n")
        self.recorder.mail({
            "server": self.name,
            "tls": int(is_tls(server)),
            "auth_user": session.auth_data.login.decode("utf-8") if session.auth_data else "",
            "mail_from": envelope.mail_from,
            "rcpt_to": ",".join(envelope.rcpt_tos),
            "subject": str(msg["Subject"]),
            "raw_subject": raw_header(raw, "Subject"),
            "body": body,
            "content_type": raw_header(raw, "Content-Type"),
            "charset": msg.get_content_charset() or "",
            "transfer_encoding": raw_header(raw, "Content-Transfer-Encoding"),
            "from": raw_header(raw, "From"),
            "to": raw_header(raw, "To"),
            "date": raw_header(raw, "Date"),
            "message_id": raw_header(raw, "Message-ID"),
            "mime_version": raw_header(raw, "MIME-Version"),
            "max_line": max(len(x) for x in lines),
            "bare_lf": int(b"\n" in raw.replace(b"\r\n", b"")),
        })
        return "250 2.0.0 accepted"


def authenticator_for(name, recorder):
    def authenticate(server, session, envelope, mechanism, auth_data):
        ok = (auth_data.login == USER.encode("utf-8") and auth_data.password == PASSWORD.encode("utf-8"))
        recorder.auth(name, int(is_tls(server)), mechanism, int(ok))
        # handled=False: aiosmtpd itself answers 535 to a refused login.
        return AuthResult(success=ok, handled=False, auth_data=auth_data if ok else None)
    return authenticate


class RawServer(asyncio.Protocol):
    """A minimal misbehaving SMTP server (mode: dropdata, dropafter or silent)."""

    def __init__(self, mode):
        self.mode = mode
        self.buffer = b""
        self.in_data = False

    def connection_made(self, transport):
        self.transport = transport
        if self.mode != "silent":
            transport.write(b"220 raw.test ESMTP\r\n")

    def data_received(self, data):
        if self.mode == "silent":
            return
        self.buffer += data
        while b"\r\n" in self.buffer:
            line, self.buffer = self.buffer.split(b"\r\n", 1)
            if self.in_data:
                self.transport.close()  # the drop: mid-message
                return
            verb = line.split(b" ", 1)[0].upper()
            if verb == b"EHLO":
                self.transport.write(b"250-raw.test\r\n250 8BITMIME\r\n")
                if self.mode == "dropafter":
                    self.transport.close()
                    return
            elif verb == b"DATA":
                self.transport.write(b"354 go ahead\r\n")
                self.in_data = True
            elif verb == b"QUIT":
                self.transport.write(b"221 bye\r\n")
                self.transport.close()
            else:
                self.transport.write(b"250 OK\r\n")


async def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dir", required=True)
    directory = parser.parse_args().dir
    os.makedirs(directory, exist_ok=True)

    now = datetime.datetime.now(datetime.timezone.utc)
    day = datetime.timedelta(days=1)
    ca_key, ca_cert = make_ca("PG TEST ONLY Mail CA")
    rogue_key, rogue_cert = make_ca("PG TEST ONLY Unknown CA")
    with open(directory + "/ca.der", "wb") as f:
        f.write(ca_cert.public_bytes(serialization.Encoding.DER))
    with open(directory + "/ca.pem", "wb") as f:
        f.write(ca_cert.public_bytes(serialization.Encoding.PEM))
    good = tls_context(directory, "good", *make_leaf(ca_key, ca_cert, "localhost", now - day, now + day), [])
    other = tls_context(directory, "other", *make_leaf(ca_key, ca_cert, "other.invalid", now - day, now + day), [])
    rogue = tls_context(directory, "rogue", *make_leaf(rogue_key, rogue_cert, "localhost", now - day, now + day),
                        [rogue_cert])
    asking = tls_context(directory, "asking", *make_leaf(ca_key, ca_cert, "localhost", now - day, now + day), [])
    asking.verify_mode = ssl.CERT_OPTIONAL  # asks the client for a certificate
    asking.load_verify_locations(directory + "/ca.pem")
    lone = tls_context(directory, "lone", *make_leaf(rogue_key, rogue_cert, "localhost", now - day, now + day), [])
    old = tls_context(directory, "expired",
                      *make_leaf(ca_key, ca_cert, "localhost", now - 3 * day, now - day), [])

    recorder = Recorder(directory)
    loop = asyncio.get_running_loop()

    def smtp(name, **kw):
        kw.setdefault("authenticator", authenticator_for(name, recorder))
        return lambda: SMTP(Handler(name, recorder), hostname="test.invalid", **kw)

    servers = {
        "starttls": (smtp("starttls", tls_context=good, require_starttls=True, auth_required=True), None),
        "implicit": (smtp("implicit", auth_require_tls=False, auth_required=False), good),
        "plain": (smtp("plain", auth_require_tls=False), None),
        "loginonly": (smtp("loginonly", tls_context=good, require_starttls=True, auth_required=True,
                           auth_exclude_mechanism=["PLAIN"]), None),
        "askcert": (smtp("askcert", tls_context=asking, require_starttls=True, auth_required=True), None),
        "wronghost": (smtp("wronghost", tls_context=other, require_starttls=True), None),
        "untrusted": (smtp("untrusted", tls_context=rogue, require_starttls=True), None),
        "noissuer": (smtp("noissuer", tls_context=lone, require_starttls=True), None),
        "expired": (smtp("expired", tls_context=old, require_starttls=True), None),
        "dropdata": (lambda: RawServer("dropdata"), None),
        "dropafter": (lambda: RawServer("dropafter"), None),
        "silent": (lambda: RawServer("silent"), None),
    }
    ports = []
    for name, (factory, ssl_ctx) in servers.items():
        srv = await loop.create_server(factory, "127.0.0.1", 0, ssl=ssl_ctx)
        ports.append("PG_SMTP_PORT_%s=%d" % (name.upper(), srv.sockets[0].getsockname()[1]))
    # Port 465 itself, for the rule "implicit TLS on 465": each run takes its own
    # loopback address so parallel runs do not meet.
    for n in random.sample(range(2, 250), 40):
        ip = "127.0.0.%d" % n
        ctx = tls_context(directory, "port465", *make_leaf(ca_key, ca_cert, "localhost", now - day, now + day,
                                                           ips=[ip]), [])
        try:
            await loop.create_server(smtp("port465", auth_require_tls=False), ip, 465, ssl=ctx)
        except PermissionError:
            break
        except OSError:
            continue
        ports.append("PG_SMTP_PORT_PORT465=465")
        ports.append("PG_SMTP_HOST_PORT465=%s" % ip)
        break
    with open(directory + "/ports.env", "w") as f:
        f.write("\n".join(ports) + "\n")
    open(directory + "/ready", "w").close()
    await asyncio.Event().wait()


if __name__ == "__main__":
    try:
        asyncio.run(main())
    except KeyboardInterrupt:
        sys.exit(0)
