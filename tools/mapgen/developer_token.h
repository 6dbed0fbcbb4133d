#pragma once
// Makes "[$1:" developer tokens: the inverse of DecodeDeveloperToken, so
// only whoever holds the password reads the names in the address map.

#include <random>
#include <string>
#include <string_view>

class TDeveloperTokenMaker {
public:
    // Salts come from a fixed seed, so the same program gives the same map.
    explicit TDeveloperTokenMaker(std::string_view password);
    std::string Make(std::string_view name);

private:
    std::string RandomText(std::size_t n);

    std::string password_;
    std::mt19937 random_{20240611u};
};
