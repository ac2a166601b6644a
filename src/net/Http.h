#pragma once
// The program's one HTTP operation: a blocking GET whose body comes back as text.

#include <QString>

// Bodies beyond this size are abandoned as a failure.
constexpr qint64 HttpMaxBody = 64 * 1024 * 1024;
// A request that is still moving gives up after this many times its inactivity timeout (20 s for the
// holdings lists' 5 s): a server that drips a byte now and then cannot hold the caller for ever.
constexpr int HttpDeadlineFactor = 4;

// Sends one GET with "Pragma: no-cache" and, when Cookie is not empty, a cookie header; returns the body
// decoded from GBK, a UTF-8 byte-order mark before it dropped. Empty text on any failure: an address that
// is not http or https, a cookie with line breaks, no connection, no data moving for Timeout seconds (at
// least 1), no complete answer within HttpDeadlineFactor times that, a body over maxBody bytes, a status
// of 400 or above other than 401 and 407 (whose bodies are returned). While it waits, every pending
// window message is processed, user input included: callers must leave their state consistent, and must
// expect to be gone (closed, deleted) when it returns.
QString HttpGet(const QString &Url, const QString &Cookie, int Timeout, qint64 maxBody = HttpMaxBody);
