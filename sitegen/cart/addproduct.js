// The shopping cart of the shop's pages. The cart lives in the cookie
// "Products": one line per product, ended by ";", of fifteen fields and a
// blank, each followed by "|": quantity, product identifier, name, unit price, the three
// freight charges, unit weight, price without tax, custom field names and
// values, domestic and international tax rate, merchant identifier and product
// code. Each field is percent-encoded, so a name holding "|" or ";" cannot
// break the line apart.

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

// The standard cart carries no custom fields.
function getCustomFieldNames(form) { return ""; }
function getCustomFieldValues(form) { return ""; }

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
    line += encodeURIComponent(fields[i] == null ? "" : String(fields[i])) + "|";
  return line + ";";
}

function cartQuantity(text) {
  var quantity = parseInt(text, 10);
  return isNaN(quantity) || quantity < 0 ? 0 : quantity;
}

function formValue(form, name, fallback) {
  var field = form.elements[name];
  return field && field.value != null ? field.value : fallback;
}

// Sets the quantity of the line whose product identifier is `pid`; false
// when the cart holds no such line.
function setCartQuantity(pid, quantity) {
  var lines = StringCookieToArray(getCookie("Products"));
  var found = false;
  for (var i = 0; i < lines.length; i++) {
    var fields = SplitString(lines[i], 16);
    if (fields[1] == pid) {
      fields[0] = String(quantity);
      lines[i] = cartLine(fields);
      found = true;
    } else {
      lines[i] = lines[i] + ";";
    }
  }
  if (found)
    SetCookie("Products", lines.join(""));
  return found;
}

function addProductToCart(form) {
  // A form without a quantity field orders one.
  var quantity = cartQuantity(formValue(form, "qty", "1"));
  var pid = formValue(form, "pid", "");
  if (!setCartQuantity(pid, quantity)) {
    var fields = [quantity, pid, formValue(form, "pde", ""), formValue(form, "pdp", "0"),
      formValue(form, "fpi1", "0"), formValue(form, "fpi2", "0"), formValue(form, "fpi3", "0"),
      formValue(form, "puw", "0"), formValue(form, "pdpxtax", "1.00"), getCustomFieldNames(form),
      getCustomFieldValues(form), formValue(form, "dtax", "0"), formValue(form, "itax", "0"),
      formValue(form, "mid", ""), formValue(form, "pcd", ""), " "];
    SetCookie("Products", (getCookie("Products") || "") + cartLine(fields));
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

function changeProd(pcode, control) {
  setCartQuantity(pcode, cartQuantity(control.value));
  location.reload();
}
