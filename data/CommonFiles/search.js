// The shop's search page. The site build writes the search index into the
// hidden field "list" of the form "database": entries ended by "*", each
// "<page>~<title>|^<text>". The page offers a search box (its own, or one
// with the id "searchbox" and a field named "q") and lists the pages whose
// title or text hold every word asked for, letter case aside, best first.
(function () {
  function readIndex() {
    var form = document.forms.database;
    var text = form && form.elements.list ? form.elements.list.value : "";
    var pages = {}, order = [];
    var entries = text.split("*");
    for (var i = 0; i < entries.length; i++) {
      var entry = entries[i];
      var split = entry.indexOf("|^");
      if (split < 0)
        continue;
      var head = entry.substring(0, split);
      var tilde = head.lastIndexOf("~");
      if (tilde <= 0)
        continue;
      var url = head.substring(0, tilde);
      var page = pages[url];
      if (!page) {
        page = pages[url] = {url: url, title: head.substring(tilde + 1), texts: []};
        order.push(page);
      }
      var body = entry.substring(split + 2).replace(/^\s*-\s*/, "");
      if (body)
        page.texts.push(body);
    }
    return order;
  }

  // Letters of any script and marks stay in the index; older browsers without
  // Unicode classes keep every character past ASCII instead.
  var letter;
  try {
    letter = new RegExp("[\\p{L}\\p{M}]", "u");
  } catch (e) {
    letter = /[^\u0000-\u007f]/;
  }

  // A word cleaned as the site build cleaned the index: ASCII letters, the
  // hyphen, digits and "+,-./:;" stay, other ASCII goes, so that "baby's"
  // asks for the indexed "babys".
  function cleanWord(word) {
    var out = "";
    for (var i = 0; i < word.length; i++) {
      var c = word.charAt(i), code = word.charCodeAt(i);
      if ((c >= "A" && c <= "Z") || (c >= "a" && c <= "z") || c == "-" || (c >= "+" && c <= ";")) {
        out += c;
      } else if (code > 0x7f) {
        // A character beyond the basic plane comes in two halves.
        var whole = code >= 0xd800 && code <= 0xdbff && i + 1 < word.length ? word.substr(i, 2) : c;
        if (letter.test(whole))
          out += whole;
        i += whole.length - 1;
      }
    }
    return out;
  }

  function words(query) {
    return query.toLowerCase().split(/\s+/).map(cleanWord).filter(function (w) { return w.length > 0; });
  }

  function score(page, asked) {
    var title = page.title.toLowerCase();
    var text = page.texts.join(" \u2022 ").toLowerCase();
    var total = 0;
    for (var i = 0; i < asked.length; i++) {
      var inTitle = title.indexOf(asked[i]) >= 0, inText = text.indexOf(asked[i]) >= 0;
      if (!inTitle && !inText)
        return 0;
      total += (inTitle ? 3 : 0) + (inText ? 1 : 0);
    }
    return total;
  }

  // The texts of the page that hold a word asked for, the first few.
  function excerpt(page, asked) {
    var found = [];
    for (var i = 0; i < page.texts.length && found.length < 3; i++) {
      var lower = page.texts[i].toLowerCase();
      for (var j = 0; j < asked.length; j++)
        if (lower.indexOf(asked[j]) >= 0) {
          found.push(page.texts[i]);
          break;
        }
    }
    var text = found.join(" \u2022 ");
    return text.length > 240 ? text.substring(0, 237) + "..." : text;
  }

  function searchBox(results) {
    var box = document.getElementById("searchbox");
    if (!box) {
      box = document.createElement("form");
      box.id = "searchbox";
      box.setAttribute("role", "search");
      var field = document.createElement("input");
      field.type = "search";
      field.name = "q";
      field.setAttribute("aria-label", "Search the shop");
      field.placeholder = "Search the shop";
      var go = document.createElement("button");
      go.type = "submit";
      go.appendChild(document.createTextNode("Search"));
      box.appendChild(field);
      box.appendChild(go);
      results.parentNode.insertBefore(box, results);
    }
    return box;
  }

  function show(results, index, query) {
    while (results.firstChild)
      results.removeChild(results.firstChild);
    var asked = words(query);
    // A query of punctuation alone still gets its answer: nothing matches.
    if (!/\S/.test(query))
      return;
    var found = [];
    for (var i = 0; i < index.length; i++) {
      var s = score(index[i], asked);
      if (s > 0)
        found.push({page: index[i], score: s, position: i});
    }
    found.sort(function (a, b) { return b.score - a.score || a.position - b.position; });
    var summary = document.createElement("p");
    summary.className = "searchsummary";
    summary.appendChild(document.createTextNode(found.length == 0 ? "Nothing matches \u201c" + query + "\u201d."
      : found.length + (found.length == 1 ? " page matches " : " pages match ") + "\u201c" + query + "\u201d."));
    results.appendChild(summary);
    var list = document.createElement("ol");
    list.className = "searchlist";
    for (var k = 0; k < found.length; k++) {
      var item = document.createElement("li");
      var link = document.createElement("a");
      link.href = found[k].page.url;
      link.appendChild(document.createTextNode(found[k].page.title));
      item.appendChild(link);
      var text = excerpt(found[k].page, asked);
      if (text) {
        var p = document.createElement("p");
        p.appendChild(document.createTextNode(text));
        item.appendChild(p);
      }
      list.appendChild(item);
    }
    results.appendChild(list);
  }

  function start() {
    var index = readIndex();
    var results = document.getElementById("searchresults");
    if (!results) {
      results = document.createElement("div");
      results.id = "searchresults";
      var form = document.forms.database;
      (form && form.parentNode ? form.parentNode : document.body).appendChild(results);
    }
    var box = searchBox(results);
    var field = box.elements.q;
    var query = "";
    var match = /[?&]q=([^&]*)/.exec(location.search);
    if (match) {
      try {
        query = decodeURIComponent(match[1].replace(/\+/g, " "));
      } catch (e) {
        query = match[1];
      }
    }
    if (field) {
      field.value = query;
      box.onsubmit = function () {
        show(results, index, field.value);
        return false;
      };
      field.oninput = function () { show(results, index, field.value); };
    }
    show(results, index, query);
  }

  if (document.readyState == "loading")
    document.addEventListener("DOMContentLoaded", start);
  else
    start();
})();
