#pragma once
// The interface of objects that can be disposed: sprites, timers and the
// loaders. Whoever makes such an object disposes it.

class DisposeIFace {
public:
    virtual ~DisposeIFace() = default;
    virtual void dispose() = 0;
};
