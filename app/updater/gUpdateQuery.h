#pragma once
// The text of an update check: "server|path" with the query's keys in the order the update server
// reads them.
#include "framework/core/gCString.h"

// A value as it goes into a query: its UTF-8 bytes, each byte outside A-Z a-z 0-9 - . _ ~ written as
// "%XX" (upper-case hex).
gCString gEncodeQueryValue(const gCString& value);

struct UpdateQueryValues {
    gCString language;
    gCString version;
    gCString build;
    gCString platform;
};

// server, "|", pathStart, then lang, version, buildtype (always "WIN32", what the update server has
// always been told), buildstring and platform, each value encoded.
gCString gBuildUpdateQuery(const gCString& server, const gCString& pathStart, const UpdateQueryValues& values);

// The download request's address on the server (an absolute http address): the download path, then
// lang, version, buildstring and platform, each value encoded.
gCString gBuildDownloadUrl(const gCString& server, const gCString& path, const UpdateQueryValues& values);
