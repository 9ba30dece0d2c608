#pragma once
// One directory of the drive tree being walked by the scan.

class TMainForm;

class FsNode {
public:
    ~FsNode();
};
