// How the picture sits on the screen: whole screen pixels per picture pixel
// whenever that fits, so that every dot of the picture comes out the same
// size; the 4:3 shape of the old monitors as an option; full screen without
// the page's bars; a notice on devices without a keyboard.
import { getItem, setItem } from "./storage.js";

const SHAPE_KEY = "russtutor.shape";

// The size in CSS pixels of the canvas (w × h with `border` pixels of border
// colour on each side) in a space of availW × availH CSS pixels at `dpr`
// screen pixels per CSS pixel. What must fit is the picture inside the
// border: the border colour goes on beyond the canvas anyway.
// Square pixels: the largest whole number of screen pixels per picture pixel
// that fits; when not even one does, the largest size that fits. The 4:3
// shape (the old monitors stretched the 640 × 350 picture to 4:3): the
// largest whole horizontal factor whose 4:3 height fits; rows are then
// stretched by a factor that is not whole.
export function pictureSize(w, h, border, availW, availH, dpr, shape43) {
  const innerW = w - 2 * border, innerH = h - 2 * border;
  const devW = availW * dpr, devH = availH * dpr;
  const yPerX = shape43 ? (innerW * 3 / 4) / innerH : 1;  // vertical over horizontal factor
  let factor = Math.floor(Math.min(devW / innerW, devH / (innerH * yPerX)));
  if (factor < 1) factor = Math.min(devW / innerW, devH / (innerH * yPerX));
  return { width: (w * factor) / dpr, height: (h * factor * yPerX) / dpr, factor };
}

export function setupScreen({ canvas, area, fullButton, shapeBox, onChange }) {
  let shape43 = getItem(SHAPE_KEY) === "4:3";
  function fit() {
    const dpr = window.devicePixelRatio || 1;
    const r = area.getBoundingClientRect();
    const border = Number(canvas.dataset.border || 0);
    const s = pictureSize(canvas.width, canvas.height, border, r.width, r.height, dpr, shape43);
    canvas.style.width = s.width + "px";
    canvas.style.height = s.height + "px";
    // Centred on whole screen pixels, so that no column of dots is split.
    canvas.style.left = Math.floor((r.width - s.width) * dpr / 2) / dpr + "px";
    canvas.style.top = Math.floor((r.height - s.height) * dpr / 2) / dpr + "px";
    canvas.dataset.scale = String(s.factor);
    if (onChange) onChange(s);
  }
  new ResizeObserver(fit).observe(area);
  window.addEventListener("resize", fit);
  // The canvas takes the program's picture size on the first frame.
  new MutationObserver(fit).observe(canvas, { attributes: true, attributeFilter: ["width", "height"] });
  if (shapeBox) {
    shapeBox.checked = shape43;
    shapeBox.addEventListener("change", () => {
      shape43 = shapeBox.checked;
      setItem(SHAPE_KEY, shape43 ? "4:3" : "square");
      fit();
      canvas.focus();
    });
  }

  function toggleFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else document.documentElement.requestFullscreen().catch(() => {});
    canvas.focus();
  }
  if (fullButton) fullButton.addEventListener("click", toggleFullScreen);
  document.addEventListener("fullscreenchange", () => {
    document.body.classList.toggle("full", !!document.fullscreenElement);
    fit();
  });
  fit();
  // Alt+Enter: the full-screen key of the old PCs' text mode.
  return {
    fit,
    takesKey(e) {
      if (e.type === "keydown" && e.code === "Enter" && e.altKey && !e.ctrlKey) {
        e.preventDefault();
        toggleFullScreen();
        return true;
      }
      return false;
    },
  };
}

// Touch screens without a mouse or keyboard attached: the tutor is typed.
export function keyboardLikelyMissing() {
  const touch = navigator.maxTouchPoints > 0 || "ontouchstart" in window;
  return touch && !matchMedia("(any-pointer: fine)").matches;
}
