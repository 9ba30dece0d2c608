#pragma once
// The rows of both transfer lists: their columns, images and the progress
// arithmetic, one piece of code for downloads and uploads.

#include <cstdint>
#include <string>
#include <vector>

#include "components/list_view.h"

// Sub-items of a transfer row (the caption is the slot number).
enum TransferColumn {
    kColumnUser = 0,   // "Vartotojas"
    kColumnFile = 1,   // "Mp3 byla"
    kColumnSize = 2,   // "Dydis"
    kColumnCount = 3,  // "Priimta" / "Nusiusta"
    kColumnPercent = 4,
    kColumnTime = 5,   // "Online Laikas"
    kColumnSpeed = 6,  // "Greitis"
    kColumnStatus = 7,
    // Why a waiting transfer waits ("Laukia: ..."); only rows that have
    // waited have it, and it empties once bytes move again.
    kColumnReason = 8,
};

// Row images the other handlers read.
enum TransferImage { kImageFinished = 0, kImageRunning = 5, kImageWaiting = 6 };

// The columns of a transfer list: the caption, the eight columns of old and
// the reason a waiting transfer waits.
std::vector<TListColumn> TransferColumns(const std::string& countCaption, TListColumn::Align statusAlign);

// A new row: image 5, "Connecting", nothing moved yet.
TListItem NewTransferRow(int id, const std::string& user, const std::string& fileName, std::int64_t size);

// "%02d:%02d:%02d" from tenths of a second.
std::string OnlineTime(std::int64_t tenths);
// Bytes per second since the first progress event, over the whole seconds
// since the session connected; 0 in the first second or before any event.
std::int64_t TransferSpeed(std::int64_t count, std::int64_t firstCount, std::int64_t tenths);
// Per cent done, cut off toward zero; 0 for a size of 0.
std::int64_t TransferPercent(std::int64_t count, std::int64_t size);

// Writes one progress event into the row.
void ShowTransferProgress(TListView& list, int row, std::int64_t count, std::int64_t firstCount, std::int64_t tenths,
                          std::int64_t size);
void SetTransferState(TListView& list, int row, int image, const std::string& status);
// Shows why the transfer waits; "" takes the reason away.
void SetTransferReason(TListView& list, int row, const std::string& reason);
// The row's reason, "" when it has none.
std::string TransferReason(const TListItem& item);
// The first row whose "Mp3 byla" column is `fileName`, or -1.
int FindTransferRow(const TListView& list, const std::string& fileName);
