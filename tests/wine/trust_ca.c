/* Adds one certificate (a DER file) to the current user's "Root" store of
 * the Wine prefix it runs in, so that this prefix, and nothing else on the
 * machine, trusts a test's own certificate authority. The update test
 * cross-compiles it into its temporary folder:
 *   trust_ca.exe CA.der
 * Wine keeps that store in the prefix's user registry (user.reg), which the
 * chain engine of the current user reads besides the machine's roots. */
#include <windows.h>
#include <wincrypt.h>

#include <stdio.h>
#include <stdlib.h>

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        fputs("usage: trust_ca.exe CA.der\n", stderr);
        return 2;
    }
    FILE* f = _wfopen(argv[1], L"rb");
    if (!f) {
        fputs("trust_ca: cannot open the certificate file\n", stderr);
        return 1;
    }
    static BYTE der[65536];
    const size_t n = fread(der, 1, sizeof der, f);
    fclose(f);
    HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root");
    if (!store) {
        fprintf(stderr, "trust_ca: cannot open the Root store (error %lu)\n", GetLastError());
        return 1;
    }
    const BOOL ok = CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der, (DWORD)n,
                                                     CERT_STORE_ADD_REPLACE_EXISTING, NULL);
    const DWORD err = GetLastError();
    CertCloseStore(store, 0);
    if (!ok) {
        fprintf(stderr, "trust_ca: the certificate was refused (error %lu)\n", err);
        return 1;
    }
    return 0;
}
