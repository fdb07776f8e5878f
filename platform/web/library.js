// The page's side of the web backend (platform/web/web_backend.cpp): each function
// hands its work to the page's run object, Module.page (web/site/page.js). web_sleep
// and web_wait_key give the browser its turn: the program's stack is put aside
// (Asyncify) until the page wakes it.
mergeInto(LibraryManager.library, {
  web_present: function(ptr, w, h) {
    Module.page.present(HEAPU8.subarray(ptr, ptr + w * h * 4), w, h);
  },
  web_sleep: function(ms) {
    return Asyncify.handleSleep(function(wakeUp) { Module.page.sleep(ms, wakeUp); });
  },
  // A key wait ends with the next key, or after `ms` milliseconds unless that is negative.
  web_wait_key: function(ms) {
    return Asyncify.handleSleep(function(wakeUp) { Module.page.waitKey(ms, wakeUp); });
  },
  web_sound: function(hz) { Module.page.sound(hz); },
  web_pace: function(ms, at) { Module.page.pace(ms, at); },
  web_notice: function(text) { Module.page.notice(UTF8ToString(text)); },
  // A message on the text screen waits for any key (1), or no longer (0).
  web_hold: function(on) { Module.page.hold(on !== 0); },
  // A source other than the keyboard (the link to a table) has something for the run.
  web_wake: function() { Module.page.wakeUp(); },
});
