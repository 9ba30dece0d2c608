#pragma once
// The request lines waiting for the session. They are sent newest first, so
// a DELETE queued after its INSERT would reach the index server before it
// and the cancelled request would stay open; queueing keeps each request's
// lines in the order they were made.

#include <string>
#include <vector>

// Appends a "230 REQUEST|INSERT|" or "230 REQUEST|DELETE|" line to `queue`
// (sent from its end). A DELETE whose INSERT is still queued takes that
// INSERT out and is not queued itself: the index server never hears of the
// request. An INSERT made while a DELETE of the same request waits goes in
// just before that DELETE, so that it is sent after it. Every other line is
// appended as it is.
void QueueRequestLine(std::vector<std::string>& queue, const std::string& line);
