#pragma once
// What one found MP3 file becomes in the shared-file list: a row from its
// ID3v2 tag, else from its ID3v1 tag, else from its file name; the ID3v2
// reader is the one SONDREL_TAGS chooses (tag_reader_choice.h). A pure step
// (no list, no log), so that the tools can show the row of any file.

#include <optional>
#include <string>
#include <vector>

#include "components/list_view.h"

// Quality of every row the faithful reader makes (no bit rate is measured),
// and of a row whose file has no MPEG audio frame the full reader could find.
inline constexpr const char* kMp3Quality = "128";

// Why a file got no row: its name cannot describe it (with no usable tag),
// or something else (it cannot be opened, it is no regular file).
enum class NoRowCause { Name, Other };

// The row for `name` in `folder` (ending in "/"), or none. The debug lines the
// list writes for it are appended to `debugLines`; when no row results and
// `whyNot` is given, it receives a short reason, and `cause` its kind.
std::optional<TListItem> DescribeMp3File(const std::string& name, const std::string& folder,
                                         std::vector<std::string>& debugLines, std::string* whyNot = nullptr,
                                         NoRowCause* cause = nullptr);
