#include "developer_token.h"

#include "diagnostics/report_codecs.h"

TDeveloperTokenMaker::TDeveloperTokenMaker(std::string_view password) : password_(password) {
    // The decoder stretches a short password the same way.
    while (password_.size() < 32) password_ = password_ + TextHash4(password_) + password_;
}

std::string TDeveloperTokenMaker::RandomText(std::size_t n) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwyz0123456789";
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 2);
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += kAlphabet[pick(random_)];
    return s;
}

std::string TDeveloperTokenMaker::Make(std::string_view name) {
    const std::string skip = RandomText(8);
    const std::string salt = RandomText(8);
    // Each step is a key stream XOR, so the decoder's steps run backwards.
    std::string d = XorCrypt(name, salt);
    d = Rc4Crypt(d, std::string_view(password_).substr(0, 16));
    d = Rc4VariantCrypt(d, std::string_view(password_).substr(16));
    d = Rc4Crypt(d, std::string_view(salt).substr(0, 4));
    const std::string rest = skip + salt + Base64Encode(d);
    return "[$1:" + TextHash4(rest) + "x" + rest + "]";
}
