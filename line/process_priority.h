#pragma once

namespace line {

// Raises the calling thread/process to the highest scheduling priority the OS grants and puts
// it back afterwards. Without the right to raise it, it does what it can, silently.
class ProcessPriority {
  public:
    ProcessPriority() = default;
    ~ProcessPriority();
    ProcessPriority(const ProcessPriority&) = delete;
    ProcessPriority& operator=(const ProcessPriority&) = delete;

    void raise();    // a second raise() before restore() keeps the first saved state
    void restore();  // harmless when not raised
    bool raised() const { return raised_; }

  private:
    bool raised_ = false;
    int savedPolicy_ = 0;
    int savedRtPriority_ = 0;
    int savedNice_ = 0;
};

}  // namespace line
