#include "transfers/transfer_row.h"

#include <cstdio>

#include "platform/user_text.h"
#include "transfers/format_size.h"

std::vector<TListColumn> TransferColumns(const std::string& countCaption, TListColumn::Align statusAlign) {
    using A = TListColumn;
    return {{Translate("TMainForm", "ID"), 50, A::Left},
            {Translate("TMainForm", "Vartotojas"), 100, A::Left},
            {Translate("TMainForm", "Mp3 byla"), 200, A::Left},
            {Translate("TMainForm", "Dydis"), 80, A::Center},
            {countCaption, 120, A::Center},
            {"%", 50, A::Center},
            {Translate("TMainForm", "Online Laikas"), 80, A::Center},
            {Translate("TMainForm", "Greitis"), 80, A::Center},
            {Translate("TMainForm", "Status"), 80, statusAlign},
            {Translate("TMainForm", "Priezastis"), 480, A::Left}};
}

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

void SetTransferReason(TListView& list, int row, const std::string& reason) {
    if (row < 0 || row >= list.Count() || TransferReason(list.Item(row)) == reason) return;
    list.setSubItem(row, kColumnReason, reason);
}

std::string TransferReason(const TListItem& item) {
    return item.subItems.size() > kColumnReason ? item.subItems[kColumnReason] : std::string();
}

int FindTransferRow(const TListView& list, const std::string& fileName) {
    for (int i = 0; i < list.Count(); ++i)
        if (list.Item(i).subItem(kColumnFile) == fileName) return i;
    return -1;
}
