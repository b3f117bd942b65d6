#pragma once

#include "events/EventAggregator.h"

#include <functional>
#include <utility>
#include <vector>

// A listener that records every event it receives and can run an action from inside its handler.
class RecordingListener : public EventListener
{
public:
    RecordingListener (std::shared_ptr<EventAggregator> aggregatorToUse, std::vector<int> ids)
        : EventListener (std::move (aggregatorToUse))
    {
        for (auto id : ids)
            aggregator->subscribe (id, this);
    }

    // Leaves the hub before its own members go: the base destructor would unsubscribe only after
    // they were destroyed, while a post on another thread may still be running the handler.
    ~RecordingListener() override
    {
        const juce::ScopedLock sl (EventAggregator::getDispatchLock());
        aggregator->unsubscribe (this);
    }

    void handleEvent (int id, int payload) override
    {
        received.emplace_back (id, payload);
        if (onEvent)
            onEvent (id, payload);
    }

    std::vector<std::pair<int, int>> received;
    std::function<void (int, int)> onEvent;
};
