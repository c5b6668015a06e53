#pragma once

// The editor's look and feel made the desktop default for each test, the way the editor installs
// it, over the fixture Base; the skin is put back afterwards.
#include "ui/look/LookAndFeel.h"

#include <gtest/gtest.h>

namespace qdtest
{
template <typename Base = ::testing::Test>
class LookFixture : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        savedSkin = quor::master::currentSkin();
        juce::Desktop::getInstance().setDefaultLookAndFeel (&lnf);
    }

    void TearDown() override
    {
        juce::Desktop::getInstance().setDefaultLookAndFeel (nullptr);
        quor::master::currentSkin() = savedSkin;
        Base::TearDown();
    }

    void useSkin (quor::master::Skin skin)
    {
        quor::master::currentSkin() = (int) skin;
        lnf.applyColours();
    }

    const quor::master::Palette& palette() const
    {
        return quor::master::getPalette (quor::master::currentSkin());
    }

    int savedSkin = 1;
    quor::master::LookAndFeel lnf;
};
} // namespace qdtest
