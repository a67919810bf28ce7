#pragma once

// Which way a page change goes; the window frame turns it into the page transition.
enum class PageDirection { forward, back, lateral };
