#pragma once
// The PC speaker: a square wave at a frequency through the sound device, until switched off.
// Without a sound device it stays silent and everything else goes on.

#include <memory>

namespace console {

class Speaker {
 public:
  Speaker();
  ~Speaker();
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;

  void On(int frequency_hz);
  void Off();
  bool HasDevice() const;

 private:
  struct Device;
  std::unique_ptr<Device> device_;
};

}  // namespace console
