#pragma once
// One plain GET with no further handling: the light HTML viewer's image
// threads fetch their images with it.

#include <string>
#include <string_view>

// The user agent of the simple GET.
inline constexpr const char* kHttpGetSimpleUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; WOW64; Trident/7.0; rv:11.0) like Gecko";

// GETs the URL (http or https only; redirects followed, also only to http and
// https) and returns its body as bytes in `body` (empty when nothing came).
// True when a response came, its body was read to the end and its status lies
// in 200..399; a transport failure is never a success. Connection set-up and
// each wait for data are limited to 60 s; a body over 32 MB is a failure with
// its first 32 MB kept. noUI asks for no user interface,
// which this platform never shows anyway. Any thread; never throws.
bool HttpGetSimple(std::string_view url, std::string& body, bool noUI);
