#pragma once
// The URL tools: splitting, testing, encoding, resolving, normalising and
// finding URLs.

#include "foundation/url_coding.h"
#include "foundation/url_find.h"
#include "foundation/url_parts.h"
#include "foundation/url_paths.h"
#include "foundation/url_resolve.h"
