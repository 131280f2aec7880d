// Shows whether the back end answers: an unknown command must come back refused.
const line = document.getElementById("bridge");
const bridge = window.__ZELTO__;
if (!bridge) {
  line.textContent = "No command bridge: the page runs outside the application.";
  line.className = "bad";
} else {
  bridge.invoke("window_theme", { theme: null }).then(
    () => {
      line.textContent = "The command bridge answers.";
      line.className = "ok";
    },
    (error) => {
      line.textContent = "The command bridge failed: " + JSON.stringify(error);
      line.className = "bad";
    },
  );
}
