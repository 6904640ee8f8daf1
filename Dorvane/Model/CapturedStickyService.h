#pragma once

struct CaptureResult;

// Turns a parsed capture line into a sticky on the desk, with its own toast.
class CapturedStickyService {
public:
    virtual ~CapturedStickyService() = default;
    virtual void addCapturedSticky(const CaptureResult& result) = 0;
};
