#pragma once
// The HTTP client's own cookie jar: one line per cookie (the complete value of
// its Set-Cookie header), CRLF between lines, in order of arrival, at most one
// line per cookie name. Attributes are kept but never evaluated: every cookie
// goes to every later request of the same redirect chain.

#include <string>
#include <string_view>
#include <vector>

// Adds a Set-Cookie value: a line equal to it leaves the jar unchanged;
// otherwise every line of the same name (the text before the first "=") goes
// and the value becomes the last line.
void MergeSetCookie(std::string& jar, std::string_view value);

// The same as MergeSetCookie for each value in order, with the same result,
// in time linear in the jar and the values: a response may carry thousands
// of Set-Cookie headers.
void MergeSetCookies(std::string& jar, const std::vector<std::string>& values);

// The value of the Cookie request header: the name=value pair of every line
// (the text before its first ";", or the whole line when it has "=" and no
// ";"), joined with "; " in jar order.
std::string BuildCookieHeader(std::string_view jar);
