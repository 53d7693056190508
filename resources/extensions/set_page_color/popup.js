// Colours the page of the active tab with the colour of the button pressed.
function setPageColor(color) {
  chrome.tabs.executeScript(null, {code: "document.body.style.backgroundColor='" + color + "'"});
  window.close();
}

['red', 'blue', 'green', 'yellow'].forEach(function(color) {
  document.getElementById(color).addEventListener('click', function() { setPageColor(color); });
});
