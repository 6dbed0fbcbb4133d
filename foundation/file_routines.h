#pragma once
// The foundation's file and path routines in one include.

#include "foundation/file_delete.h"
#include "foundation/file_io.h"
#include "foundation/file_paths.h"
#include "foundation/file_queries.h"
#include "foundation/ini_file.h"
#include "foundation/string_routines.h"
