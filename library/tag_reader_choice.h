#pragma once
// Which ID3v2 reader the shared-file list uses: the faithful one (the first
// 512 bytes searched for frame identifiers, quality always "128") or, with
// SONDREL_TAGS=full, the full one (the tag parsed whole, every text encoding,
// the real bit rate).

enum class TagReaderChoice { Faithful, Full };

TagReaderChoice ChosenTagReader();
