// The page's side of the window platform: sound that starts on the first gesture and stops while
// the tab is hidden, the browser's own keys left to the browser, a canvas that follows the visual
// viewport, and the wake-ups of a sleeping main loop (SdlWindowPlatform::WaitForEvent).
(function () {
  if (typeof window === "undefined") return;

  // Browsers keep an AudioContext suspended until a user gesture, and count only some events as
  // one (touchend does, touchstart does not). Every such event tries again until it runs.
  function audioContext() {
    var sdl = Module["SDL2"];
    return sdl && sdl.audioContext;
  }
  function resumeAudio() {
    var ctx = audioContext();
    if (!ctx || document.hidden || ctx.state === "running" || ctx.state === "closed") return;
    ctx.resume().catch(function () { /* not a gesture yet: the next one tries again */ });
  }
  ["touchend", "pointerup", "mouseup", "keydown"].forEach(function (type) {
    window.addEventListener(type, resumeAudio, true);
  });

  // The main loop sleeps while nothing changes on screen; input, a resize or the tab shown again
  // wakes it, or the timer of the sleep (the next timer, routine or tween that is due).
  var sleeping = false, timer = 0;
  Module["bpSleep"] = function (ms) {
    sleeping = true;
    clearTimeout(timer);
    if (ms >= 0) timer = setTimeout(wake, ms);
  };
  function wake() {
    if (!sleeping) return;
    sleeping = false;
    clearTimeout(timer);
    Module["_bp_page_wake"]();
  }
  Module["bpSleeping"] = function () { return sleeping; };
  ["pointerdown", "pointermove", "pointerup", "pointercancel", "touchstart", "touchmove", "touchend", "touchcancel",
   "mousedown", "mousemove", "mouseup", "wheel", "keydown", "keyup", "focus", "blur", "resize"].forEach(function (type) {
    window.addEventListener(type, wake, { capture: true, passive: true });
  });

  // Hidden: the frames stop (no animation frames come) and so must the sound.
  document.addEventListener("visibilitychange", function () {
    var ctx = audioContext();
    if (ctx && ctx.state !== "closed") {
      if (document.hidden) ctx.suspend().catch(function () {});
      else resumeAudio();
    }
    if (!document.hidden) wake();
  });

  // Reload, full screen, developer tools and every Ctrl or Cmd combination belong to the browser:
  // the game never sees them, so it never cancels what the browser does with them.
  function browserKey(e) {
    return e.key === "F5" || e.key === "F11" || e.key === "F12" || e.ctrlKey || e.metaKey;
  }
  ["keydown", "keyup", "keypress"].forEach(function (type) {
    window.addEventListener(type, function (e) {
      if (browserKey(e)) e.stopImmediatePropagation();
    }, true);
  });

  // The visual viewport is what the player sees: the layout viewport (100vh) can reach under a
  // phone's toolbars. The canvas takes its box; SDL follows the canvas on the window's resize.
  function fitCanvas() {
    var canvas = Module["canvas"], v = window.visualViewport;
    if (!canvas || !v) return;
    var box = [v.offsetLeft, v.offsetTop, v.width, v.height].map(function (n) { return Math.round(n) + "px"; });
    var style = canvas.style;
    if (style.left === box[0] && style.top === box[1] && style.width === box[2] && style.height === box[3]) return;
    style.left = box[0]; style.top = box[1]; style.width = box[2]; style.height = box[3];
    window.dispatchEvent(new Event("resize"));
  }
  if (window.visualViewport) {
    window.visualViewport.addEventListener("resize", fitCanvas);
    window.visualViewport.addEventListener("scroll", fitCanvas);
  }
  Module["preRun"] = Module["preRun"] || [];
  Module["preRun"].push(fitCanvas);
})();
