#pragma once
// The pictures of the lists: row images by their index, and the header's sort mark.

#include <QIcon>

// Row image: 0 not sent / finished, 5 transferring, 6 waiting, 7 sent; null for others.
QIcon RowImage(int imageIndex);
// Header image 2: the column the list is sorted by.
QIcon SortMarkImage();
