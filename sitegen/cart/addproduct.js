// The shopping cart of the shop's pages: one line per product, ended by ";",
// of fifteen fields and a blank, each followed by "|": quantity, product
// identifier, name, unit price, the three freight charges, unit weight, price
// without tax, custom field names and values, domestic and international tax
// rate, merchant identifier and product code. "%", "|", ";" and control
// characters inside a field are percent-encoded, so that a name holding "|" or
// ";" cannot break the line apart; the names and values of the shopper's
// choices are each kept as a list separated by the unit separator (U+001F).
//
// The cart lives in the browser's local storage, under a key of the shop's
// folder (the scope the cart's cookie has), where hundreds of lines fit. Where
// there is no local storage the cookie "Products" keeps it, as it always did;
// a cart left in that cookie by an earlier visit is taken over.

function getCookieVal(offset) {
  var end = document.cookie.indexOf(";", offset);
  if (end == -1)
    end = document.cookie.length;
  return unescape(document.cookie.substring(offset, end));
}

function getCookie(name) {
  var prefix = name + "=";
  var cookies = document.cookie.split(";");
  for (var i = 0; i < cookies.length; i++) {
    var c = cookies[i].replace(/^\s+/, "");
    if (c.indexOf(prefix) == 0)
      return unescape(c.substring(prefix.length));
  }
  return null;
}

function SetCookie(name, value, expires, path, domain, secure) {
  document.cookie = name + "=" + escape(value) +
    (expires ? "; expires=" + expires.toGMTString() : "") +
    (path ? "; path=" + path : "") +
    (domain ? "; domain=" + domain : "") +
    (secure ? "; secure" : "");
}

// The first `count` pieces of a cart line, decoded.
function SplitString(text, count) {
  var pieces = String(text).split("|");
  var result = [];
  for (var i = 0; i < count; i++)
    result[i] = i < pieces.length ? cartField(pieces[i]) : "";
  return result;
}

// The lines of the cart cookie.
function StringCookieToArray(text) {
  var result = [];
  if (!text)
    return result;
  var lines = String(text).split(";");
  for (var i = 0; i < lines.length; i++)
    if (lines[i] != "")
      result[result.length] = lines[i];
  return result;
}

// The shopper's entries in the product form's custom fields: each hidden
// "CF_Field<n>Name" followed by its control "CF_Field<n>Value". Entries left
// empty are not carried.
function customFieldEntries(form) {
  var entries = [];
  var elements = form.elements;
  for (var i = 0; i < elements.length; i++) {
    var match = /^CF_Field(\d+)Name$/.exec(elements[i].name || "");
    if (!match || elements[i].type != "hidden")
      continue;
    for (var j = i + 1; j < elements.length; j++) {
      var control = elements[j];
      if (control.name != "CF_Field" + match[1] + "Value")
        continue;
      var value = control.type == "checkbox" ? (control.checked ? "Yes" : "No") : String(control.value);
      value = value.replace(/\u001f/g, " ").replace(/^\s+|\s+$/g, "");
      if (value != "")
        entries.push([String(elements[i].value).replace(/\u001f/g, " "), value]);
      break;
    }
  }
  return entries;
}

function getCustomFieldNames(form) {
  return customFieldEntries(form).map(function (e) { return e[0]; }).join("\u001f");
}

function getCustomFieldValues(form) {
  return customFieldEntries(form).map(function (e) { return e[1]; }).join("\u001f");
}

// The choices of a cart line as the order keeps them: "Name: value; Name: value".
function customFieldText(names, values) {
  if (!names)
    return "";
  var n = String(names).split("\u001f"), v = String(values).split("\u001f");
  var parts = [];
  for (var i = 0; i < n.length; i++)
    parts.push(n[i] + ": " + (i < v.length ? v[i] : ""));
  return parts.join("; ");
}

function cartField(text) {
  try {
    return decodeURIComponent(text);
  } catch (e) {
    return text;
  }
}

function cartLine(fields) {
  var line = "";
  for (var i = 0; i < fields.length; i++)
    line += String(fields[i] == null ? "" : fields[i]).replace(/[%|;\u0000-\u001f\u007f]/g, function (c) {
      var code = c.charCodeAt(0);
      return (code < 16 ? "%0" : "%") + code.toString(16).toUpperCase();
    }) + "|";
  return line + ";";
}

function cartStorage() {
  try {
    return window.localStorage || null;
  } catch (e) {
    return null;
  }
}

function cartKey() {
  return "Products@" + location.pathname.replace(/[^\/]*$/, "");
}

// The cart's text: the lines, each ended by ";".
function getCart() {
  var storage = cartStorage();
  var text = null;
  if (storage) {
    try {
      text = storage.getItem(cartKey());
    } catch (e) {
      text = null;
    }
  }
  return text != null ? text : (getCookie("Products") || "");
}

// Keeps the cart's text; false, and the cart as it was, when there is no room for it.
function setCart(text) {
  var storage = cartStorage();
  if (storage) {
    try {
      storage.setItem(cartKey(), text);
      if (getCookie("Products") != null)
        document.cookie = "Products=; expires=Thu, 01 Jan 1970 00:00:00 GMT";
      return true;
    } catch (e) {
      // A full storage keeps the cart it holds; one that never took a cart
      // (a private window) leaves the cookie to keep it.
      try {
        if (storage.getItem(cartKey()) != null)
          return false;
      } catch (e2) {
      }
    }
  }
  // A cookie too large for the browser is dropped without a word: read it back.
  SetCookie("Products", text);
  return (getCookie("Products") || "") == text;
}

// Tells the shopper beside `anchor` (a product's form, the cart) what went wrong.
function cartMessage(anchor, text) {
  if (!anchor || !anchor.parentNode)
    return;
  var message = anchor.nextSibling;
  if (!message || message.className != "cartmessage") {
    message = document.createElement("p");
    message.className = "cartmessage";
    message.setAttribute("role", "alert");
    message.style.color = "#b00020";
    message.style.fontWeight = "bold";
    anchor.parentNode.insertBefore(message, anchor.nextSibling);
  }
  message.textContent = text;
}

var cartFullText = "Your shopping cart is full: %s could not be added. Please check out, or remove a product from the cart first.";

function cartQuantity(text) {
  var quantity = parseInt(text, 10);
  return isNaN(quantity) || quantity < 0 ? 0 : quantity;
}

function formValue(form, name, fallback) {
  var field = form.elements[name];
  return field && field.value != null ? field.value : fallback;
}

function sameLine(fields, pid, names, values) {
  return fields[1] == pid && fields[9] == (names || "") && fields[10] == (values || "");
}

// Sets the quantity of the line of product `pid` with those choices: "found"
// when the cart held it and keeps the change, "missing" when it holds no such
// line, "full" when the changed cart has no room.
function setCartQuantity(pid, quantity, names, values) {
  var lines = StringCookieToArray(getCart());
  var found = false;
  for (var i = 0; i < lines.length; i++) {
    var fields = SplitString(lines[i], 16);
    if (!found && sameLine(fields, pid, names, values)) {
      fields[0] = String(quantity);
      lines[i] = cartLine(fields);
      found = true;
    } else {
      lines[i] = lines[i] + ";";
    }
  }
  if (!found)
    return "missing";
  return setCart(lines.join("")) ? "found" : "full";
}

function addProductToCart(form) {
  // A form without a quantity field orders one. A quantity that is no whole
  // number would become a line of none, which the cart never shows: the
  // shopper is asked again instead.
  var typed = formValue(form, "qty", "1");
  if (!/^\s*\d+\s*$/.test(typed)) {
    cartMessage(form, "Please enter the quantity as a whole number, such as 1.");
    return false;
  }
  var quantity = cartQuantity(typed);
  var pid = formValue(form, "pid", "");
  var names = getCustomFieldNames(form), values = getCustomFieldValues(form);
  // The same product with other choices is a line of its own.
  var result = setCartQuantity(pid, quantity, names, values);
  if (result == "missing") {
    var fields = [quantity, pid, formValue(form, "pde", ""), formValue(form, "pdp", "0"),
      formValue(form, "fpi1", "0"), formValue(form, "fpi2", "0"), formValue(form, "fpi3", "0"),
      formValue(form, "puw", "0"), formValue(form, "pdpxtax", "1.00"), names, values,
      formValue(form, "dtax", "0"), formValue(form, "itax", "0"),
      formValue(form, "mid", ""), formValue(form, "pcd", ""), " "];
    result = setCart(getCart() + cartLine(fields)) ? "found" : "full";
  }
  if (result == "full") {
    cartMessage(form, cartFullText.replace("%s", formValue(form, "pde", "")));
    return false;
  }
  location.href = "viewcart.htm";
  return false;
}

function formatNum(value, places) {
  var number = Number(value);
  if (isNaN(number))
    number = 0;
  var factor = Math.pow(10, places);
  return (Math.round(number * factor) / factor).toFixed(places);
}

function query2string(text) {
  return String(text).replace(/\+/g, " ");
}

// A quantity changed on the cart page; `names` and `values` tell apart lines
// of the same product with other choices.
function changeProd(pcode, control, names, values) {
  var quantity = cartQuantity(control.value);
  if (setCartQuantity(pcode, quantity, names, values) == "full") {
    // The field shows again what the cart holds, which is what the checkout posts.
    control.value = control.defaultValue;
    cartMessage(control.form || control, "There is no room in your shopping cart to change the quantity to " + quantity + ". Please check out first.");
    return;
  }
  location.reload();
}
