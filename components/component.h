#pragma once
// The window framework's controls as models: each holds the state that the
// form's handlers read and write; the desktop front end binds widgets to them.

#include <QObject>
#include <cstdint>
#include <string>

// A colour as the forms set it (only two are ever used).
enum class TColor : std::uint32_t { clWindow = 0xFFFFFFFF, clSilver = 0xFFC0C0C0 };

// Common state of every visible control.
class TControl : public QObject {
    Q_OBJECT
public:
    explicit TControl(QObject* parent = nullptr) : QObject(parent) {}

    bool Enabled() const { return enabled_; }
    void setEnabled(bool on) {
        if (enabled_ == on) return;
        enabled_ = on;
        emit changed();
    }
    TColor Color() const { return color_; }
    void setColor(TColor c) {
        if (color_ == c) return;
        color_ = c;
        emit changed();
    }
    const std::string& Hint() const { return hint_; }
    void setHint(std::string h) {
        hint_ = std::move(h);
        emit changed();
    }

signals:
    void changed();

private:
    bool enabled_ = true;
    TColor color_ = TColor::clWindow;
    std::string hint_;
};

// A label, an edit or a status line: a text.
class TText : public TControl {
    Q_OBJECT
public:
    explicit TText(std::string text = {}, QObject* parent = nullptr)
        : TControl(parent), text_(std::move(text)) {}

    const std::string& Text() const { return text_; }
    void setText(std::string t) {
        if (t == text_) return;
        text_ = std::move(t);
        emit changed();
    }

private:
    std::string text_;
};

using TLabel = TText;
using TEdit = TText;

// A push button or tool button: enabled flag, caption and hint.
class TButton : public TControl {
    Q_OBJECT
public:
    explicit TButton(std::string caption = {}, std::string hint = {}, QObject* parent = nullptr)
        : TControl(parent), caption_(std::move(caption)) {
        setHint(std::move(hint));
    }
    const std::string& Caption() const { return caption_; }

private:
    std::string caption_;
};

// A radio button or check box.
class TCheck : public TControl {
    Q_OBJECT
public:
    explicit TCheck(std::string caption = {}, QObject* parent = nullptr)
        : TControl(parent), caption_(std::move(caption)) {}
    const std::string& Caption() const { return caption_; }
    bool Checked() const { return checked_; }
    void setChecked(bool on) {
        if (on == checked_) return;
        checked_ = on;
        emit changed();
    }

private:
    std::string caption_;
    bool checked_ = false;
};

// A picture whose height the forms switch between 0 (hidden) and 16.
class TImage : public TControl {
    Q_OBJECT
public:
    explicit TImage(int height = 16, QObject* parent = nullptr) : TControl(parent), height_(height) {}
    int Height() const { return height_; }
    void setHeight(int h) {
        if (h == height_) return;
        height_ = h;
        emit changed();
    }

private:
    int height_;
};
