#include "profile/profile_prompt.h"

#include <QTimer>

ProfilePrompt::Showing::Showing(ProfilePrompt& prompt) : prompt_(prompt) {
    prompt_.open_ = true;
}

ProfilePrompt::Showing::~Showing() {
    prompt_.open_ = false;
    for (std::function<void()>& then : prompt_.waiting_) QTimer::singleShot(0, prompt_.context_, std::move(then));
    prompt_.waiting_.clear();
}

void ProfilePrompt::afterAnswer(std::function<void()> then) {
    waiting_.push_back(std::move(then));
}
