// Decorative motion (the ring's sweep, the pulse) stops while the window is hidden or not
// the one in use: under software rendering every frame costs a repaint of the window.
export function motionPaused(): boolean {
  return document.hidden || !document.hasFocus();
}

export function wireMotion(): void {
  const update = () => document.documentElement.classList.toggle('motion-paused', motionPaused());
  window.addEventListener('focus', update);
  window.addEventListener('blur', update);
  document.addEventListener('visibilitychange', update);
  update();
}
