#include "transfers/transfer_row.h"

#include <cstdio>

#include "transfers/format_size.h"

TListItem NewTransferRow(int id, const std::string& user, const std::string& fileName, std::int64_t size) {
    TListItem item;
    item.caption = std::to_string(id);
    item.imageIndex = kImageRunning;
    item.subItems = {user, fileName, FormatSize(size, false), "0", "0", "00:00:00", "0 Kb/s", "Connecting"};
    return item;
}

std::string OnlineTime(std::int64_t tenths) {
    const std::int64_t h = tenths / 36000;
    const std::int64_t m = (tenths - 36000 * h) / 600;
    const std::int64_t s = (tenths - 36000 * h - 600 * m) / 10;
    char text[64];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(h), static_cast<long long>(m),
                  static_cast<long long>(s));
    return text;
}

std::int64_t TransferSpeed(std::int64_t count, std::int64_t firstCount, std::int64_t tenths) {
    const std::int64_t seconds = tenths / 10;
    if (seconds == 0 || firstCount == 0) return 0;
    return (count - firstCount) / seconds;
}

std::int64_t TransferPercent(std::int64_t count, std::int64_t size) {
    const auto whole = static_cast<float>(size);
    if (whole == 0.0f) return 0;
    return static_cast<std::int64_t>(static_cast<float>(count) / whole * 100.0f);
}

void ShowTransferProgress(TListView& list, int row, std::int64_t count, std::int64_t firstCount, std::int64_t tenths,
                          std::int64_t size) {
    list.setSubItem(row, kColumnCount, FormatSize(count, false));
    list.setSubItem(row, kColumnPercent, std::to_string(TransferPercent(count, size)));
    list.setSubItem(row, kColumnTime, OnlineTime(tenths));
    list.setSubItem(row, kColumnSpeed, FormatSize(TransferSpeed(count, firstCount, tenths), true) + "/s");
}

void SetTransferState(TListView& list, int row, int image, const std::string& status) {
    list.setImageIndex(row, image);
    list.setSubItem(row, kColumnStatus, status);
}

int FindTransferRow(const TListView& list, const std::string& fileName) {
    for (int i = 0; i < list.Count(); ++i)
        if (list.Item(i).subItem(kColumnFile) == fileName) return i;
    return -1;
}
