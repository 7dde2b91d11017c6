// Windows tests: swaps one standard handle for the length of a test.
#pragma once
#include <windows.h>

class SwappedHandle {
  public:
    SwappedHandle(DWORD which, HANDLE replacement) : which_(which), saved_(GetStdHandle(which)) {
        SetStdHandle(which, replacement);
    }
    ~SwappedHandle() { SetStdHandle(which_, saved_); }

  private:
    DWORD which_;
    HANDLE saved_;
};
