#pragma once
// The window's status bar: numbered text panels.

#include <QObject>
#include <string>
#include <vector>

class TStatusBar : public QObject {
    Q_OBJECT
public:
    explicit TStatusBar(int panels, QObject* parent = nullptr) : QObject(parent), panels_(panels) {}

    int Count() const { return static_cast<int>(panels_.size()); }
    const std::string& Panel(int i) const { return panels_.at(i); }
    void setPanel(int i, std::string text) {
        if (i < 0 || i >= Count() || panels_[i] == text) return;
        panels_[i] = std::move(text);
        emit changed();
    }

signals:
    void changed();

private:
    std::vector<std::string> panels_;
};
