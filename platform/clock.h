// The game clock: a fixed or measured unscaled frame time and a time scale read when a frame begins.
#pragma once

namespace commando::platform {

class GameClock {
  public:
    // The scale applies from the next frame on; readers see the new value at once.
    void set_time_scale(float s) { time_scale_ = s; }
    float time_scale() const { return time_scale_; }

    // Scaled duration of the current (last begun) frame.
    float delta_time() const { return static_cast<float>(scaled_dt_); }
    double unscaled_delta() const { return unscaled_dt_; }
    double scaled_time() const { return scaled_; }
    double unscaled_time() const { return unscaled_; }
    long long frame_count() const { return frames_; }

    // Called by the engine once at the beginning of each frame.
    void begin_frame(double dt) {
        unscaled_dt_ = dt;
        scaled_dt_ = dt * static_cast<double>(time_scale_);
        unscaled_ += unscaled_dt_;
        scaled_ += scaled_dt_;
        ++frames_;
    }

  private:
    float time_scale_ = 1.0f;
    double unscaled_dt_ = 0.0;
    double scaled_dt_ = 0.0;
    double unscaled_ = 0.0;
    double scaled_ = 0.0;
    long long frames_ = 0;
};

}  // namespace commando::platform
