#pragma once

// What a button of a solutions screen asks for; the screen that shows it carries it out.
enum class DetailAction {
    quit,
    relaunch,
    protect,
    unprotect,
    countTabs,
    readTabs,
    closeTabs,
    memorySaver,
    restoreSpeed,
    goBack,
    pauseHour,
    pauseTonight,
    resume,
};
