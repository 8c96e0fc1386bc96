// Prints the signed rates configuration document for a payload, ready to publish on the maker's server.
//
//   sign-rates-config PRIVATE_KEY.pem [PAYLOAD.json]     (the payload is read from standard input without a file)
//
// The payload is signed byte for byte as given, so it is published exactly as read. It must be a valid
// configuration: {"schema":1,"updated":"yyyy-MM-dd","primary":{"url":...,"format":"frankfurter"},
// "wider":{"url":...,"format":"currency-api"}}.

#include "CalcCore/rates/RatesConfig.h"
#include "tools/RatesSigner.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::cerr << "Usage: sign-rates-config PRIVATE_KEY.pem [PAYLOAD.json]\n";
        return 2;
    }
    auto signer = RatesSigner::fromPemFile(argv[1]);
    if (!signer) {
        std::cerr << "Couldn't read a P-256 private key from " << argv[1] << "\n";
        return 1;
    }
    std::string payload;
    if (argc == 3) {
        std::ifstream file(argv[2], std::ios::binary);
        if (!file) {
            std::cerr << "Couldn't read " << argv[2] << "\n";
            return 1;
        }
        payload.assign(std::istreambuf_iterator<char>(file), {});
    } else {
        payload.assign(std::istreambuf_iterator<char>(std::cin), {});
    }
    if (!RatesConfig::parse(payload)) {
        std::cerr << "The payload is not a valid rates configuration\n";
        return 1;
    }
    std::string document = signer->document(payload);
    if (document.size() > RatesConfig::maxDocumentBytes) {
        std::cerr << "The signed document is " << document.size() << " bytes; at most " << RatesConfig::maxDocumentBytes
                  << " are accepted\n";
        return 1;
    }
    if (!RatesConfig::verified(document, RatesConfig::publicKey))
        std::cerr << "Warning: this key is not the one built into the app; the app will refuse this document\n";
    std::cout << document << "\n";
    return 0;
}
