#pragma once

#include <functional>

namespace zentrova::camera {

enum class HapticImpact { medium, heavy };

// A short physical cue of a scan. The desktop has no vibration: its form pulses the scanning
// frame (see the scanner pages).
class HapticFeedback {
 public:
  virtual ~HapticFeedback() = default;
  virtual void impact(HapticImpact impact) = 0;
};

// Hands every impact to a function (the page's frame pulse).
class CallbackHapticFeedback final : public HapticFeedback {
 public:
  explicit CallbackHapticFeedback(std::function<void(HapticImpact)> pulse) : pulse_(std::move(pulse)) {}
  void impact(HapticImpact impact) override {
    if (pulse_) pulse_(impact);
  }

 private:
  std::function<void(HapticImpact)> pulse_;
};

}  // namespace zentrova::camera
