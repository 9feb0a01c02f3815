<%
' The cart of the ASP shop, kept in the visitor's session: "ProductCount"
' lines, line n keeping every posted field f as "Products_" & n & "_" & f.
Function CartCount()
  If IsNumeric(Session("ProductCount")) And Session("ProductCount") <> "" Then
    CartCount = CLng(Session("ProductCount"))
  Else
    CartCount = 0
  End If
End Function

Function CartQuantity(text)
  If IsNumeric(text) And text <> "" And Len(text) <= 8 Then
    CartQuantity = CLng(text)
  Else
    CartQuantity = 0
  End If
End Function

Function Line(n, f)
  Line = Session("Products_" & n & "_" & f)
End Function

Function SameCustomFields(n)
  Dim k, count
  SameCustomFields = True
  count = Request.Form("CF_FieldCount")
  If Not IsNumeric(count) Or count = "" Then Exit Function
  For k = 0 To CLng(count) - 1
    If Line(n, "CF_Field" & k & "Name") <> Request.Form("CF_Field" & k & "Name") Or _
       Line(n, "CF_Field" & k & "Value") <> Request.Form("CF_Field" & k & "Value") Then
      SameCustomFields = False
      Exit Function
    End If
  Next
End Function

Sub StoreLine(n)
  Dim f
  For Each f In Request.Form
    Session("Products_" & n & "_" & f) = Request.Form(f)
  Next
  Session("Products_" & n & "_qty") = CartQuantity(Request.Form("qty"))
End Sub

Sub AddFromProductPage()
  Dim n, count
  count = CartCount()
  For n = 1 To count
    If Line(n, "pid") = Request.Form("pid") Then
      If Request.Form("CF_FieldCount") = "0" Or SameCustomFields(n) Then
        Session("Products_" & n & "_qty") = CartQuantity(Request.Form("qty"))
        Exit Sub
      End If
    End If
  Next
  count = count + 1
  Session("ProductCount") = count
  StoreLine count
End Sub

Sub RecalculateFromCart()
  Dim n
  For n = 1 To CartCount()
    Session("Products_" & n & "_qty") = CartQuantity(Request.Form("quantity" & (n - 1)))
  Next
End Sub

' Lines with no quantity go, and the later lines move up.
Sub RemoveEmptyLines()
  Dim n, kept, key, name
  kept = 0
  For n = 1 To CartCount()
    If CartQuantity(Line(n, "qty")) > 0 Then
      kept = kept + 1
      If kept <> n Then
        For Each key In Session.Contents
          If Left(key, Len("Products_" & n & "_")) = "Products_" & n & "_" Then
            name = Mid(key, Len("Products_" & n & "_") + 1)
            Session("Products_" & kept & "_" & name) = Session(key)
          End If
        Next
      End If
    End If
  Next
  For n = kept + 1 To CartCount()
    For Each key In Session.Contents
      If Left(key, Len("Products_" & n & "_")) = "Products_" & n & "_" Then Session(key) = Empty
    Next
  Next
  Session("ProductCount") = kept
End Sub

If Request.ServerVariables("REQUEST_METHOD") = "POST" Then
  If LCase(Right(Request.ServerVariables("HTTP_REFERER"), 12)) = "viewcart.asp" Then
    RecalculateFromCart
  Else
    AddFromProductPage
  End If
End If
RemoveEmptyLines
Session("MerchantID") = 666

Function H(text)
  H = Server.HTMLEncode(text & "")
End Function

Function Money(value)
  Money = "<#CurrencySymbol>" & FormatNumber(value, 2, -1, 0, 0)
End Function

Function Number(text)
  If IsNumeric(text) And text <> "" Then Number = CDbl(text) Else Number = 0
End Function

' To the cent, halves up: a line costs its quantity times the price the shopper sees.
Function Cents(value)
  Cents = Int(value * 100 + 0.5) / 100
End Function

Dim showExTax, showIncTax, showTax, international
showExTax = <#ShowExTax>
showIncTax = <#ShowIncTax>
showTax = <#ShowTaxAmount> Or <#ShowTaxPercent>
international = <#AcceptInternational>
%>
<div class="carttitle"><script type="text/javascript">document.write("<#ShoppingCartText>");</script></div>
<p class="cartlinks"><a href="javascript:history.back()"><img src="images/back.gif" alt="Back" border="0"<#BackBtnSize>></a>
<a href="index.asp"><img src="images/home.gif" alt="Home" border="0"<#HomeBtnSize>></a></p>
<p class="cartnote">To remove a product simply enter zero (0) for quantity.</p>
<form name="ordercart" method="post" action="viewcart.asp" class="cart">
<table class="carttable" cellpadding="4" cellspacing="1">
<tr class="cartheading" style="background-color:<#TitleColor>;color:<#TitleFontColor>">
<th>Quantity</th><th>Product<br>Name</th><th>Product ID</th>
<% If showExTax Then %><th>Price<br>(ex. tax)</th><% End If %>
<% If showTax Then %><th>Tax<br>Amount<% If international Then %><br>(domestic)<br>(international)<% End If %></th><% End If %>
<% If showIncTax Then %><th>Price<br>(inc. tax)<% If international Then %><br>(domestic)<br>(international)<% End If %></th><% End If %>
<th>Sub Total<br>(inc. tax)<% If international Then %><br>(domestic)<br>(international)<% End If %></th>
</tr>
<%
Dim n, k, r, price, dtax, itax, qty, domesticTotal, internationalTotal, fields, homePrice, overseasPrice
domesticTotal = 0
internationalTotal = 0
For n = 1 To CartCount()
  qty = CartQuantity(Line(n, "qty"))
  price = Number(Line(n, "pdp"))
  dtax = Number(Line(n, "dtax"))
  itax = Number(Line(n, "itax"))
  homePrice = Cents(price * (1 + dtax))
  overseasPrice = Cents(price * (1 + itax))
  domesticTotal = domesticTotal + qty * homePrice
  internationalTotal = internationalTotal + qty * overseasPrice
%>
<tr class="cartline" style="background-color:<#CellColor>;color:<#CellFontColor>">
<td data-label="Quantity"><input type="text" name="quantity<%= n - 1 %>" size="4" maxlength="8" value="<%= qty %>"></td>
<td data-label="Product Name"><%= H(Line(n, "pde")) %></td><td data-label="Product ID"><%= H(Line(n, "pid")) %></td>
<% If showExTax Then %><td data-label="Price (ex. tax)"><%= Money(price) %></td><% End If %>
<% If showTax Then %><td data-label="Tax Amount"><%= Money(price * dtax) %><% If international Then %><br><span class="international"><%= Money(price * itax) %></span><% End If %></td><% End If %>
<% If showIncTax Then %><td data-label="Price (inc. tax)"><%= Money(homePrice) %><% If international Then %><br><span class="international"><%= Money(overseasPrice) %></span><% End If %></td><% End If %>
<td data-label="Sub Total (inc. tax)"><%= Money(qty * homePrice) %><% If international Then %><br><span class="international"><%= Money(qty * overseasPrice) %></span><% End If %></td>
</tr>
<%
  fields = ""
  If IsNumeric(Line(n, "CF_FieldCount")) And Line(n, "CF_FieldCount") <> "" Then
    For k = 0 To CLng(Line(n, "CF_FieldCount")) - 1
      fields = fields & H(Line(n, "CF_Field" & k & "Name")) & ": " & H(Line(n, "CF_Field" & k & "Value")) & " "
    Next
  End If
  If fields <> "" Then
%>
<tr class="cartfields"><td></td><td colspan="6"><%= fields %></td></tr>
<%
  End If
Next
If CartCount() = 0 Then
%>
<tr class="cartline"><td colspan="7" class="cartempty">no products in the shopping cart</td></tr>
<% End If %>
</table>
<div class="cartfooter">
<p class="cartnote">Freight charges not included</p>
<% If international Then %>
<p class="carttotal">Domestic Sub-Total: <%= Money(domesticTotal) %></p>
<p class="carttotal">International Sub-Total: <%= Money(internationalTotal) %></p>
<% Else %>
<p class="carttotal">Sub-Total: <%= Money(domesticTotal) %></p>
<% End If %>
<p class="cartactions"><a href="javascript:document.ordercart.submit()"><img src="images/recalculate.gif" alt="Recalculate" border="0"<#RecalculateBtnSize>></a></p>
</div>
</form>
<script type="text/javascript">
// The country's name comes escaped for a script string, which an HTML
// attribute would show with its backslashes: the pop-ups get it here.
(function () {
  var spans = document.querySelectorAll("span.international");
  for (var i = 0; i < spans.length; i++)
    spans[i].title = "For orders from outside <#Country>";
})();
</script>
<% If CartCount() > 0 Then %>
<form name="checkout" method="post" action="<#ActionURL>">
<%
For n = 1 To CartCount()
  r = n - 1
%>
<input type="hidden" name="quantity<%= r %>" value="<%= CartQuantity(Line(n, "qty")) %>">
<input type="hidden" name="prodname<%= r %>" value="<%= H(Replace(Line(n, "pde"), """", "&quot;")) %>">
<input type="hidden" name="prodcode<%= r %>" value="<%= H(Replace(Line(n, "pcd"), """", "&quot;")) %>">
<input type="hidden" name="unitprice<%= r %>" value="<%= H(Line(n, "pdp")) %>">
<input type="hidden" name="domestictax<%= r %>" value="<%= H(Line(n, "dtax")) %>">
<input type="hidden" name="internationaltax<%= r %>" value="<%= H(Line(n, "itax")) %>">
<input type="hidden" name="localdelivery<%= r %>" value="<%= H(Line(n, "fpi1")) %>">
<input type="hidden" name="interstatedelivery<%= r %>" value="<%= H(Line(n, "fpi2")) %>">
<input type="hidden" name="internationaldelivery<%= r %>" value="<%= H(Line(n, "fpi3")) %>">
<input type="hidden" name="prodweight<%= r %>" value="<%= H(Line(n, "puw")) %>">
<input type="hidden" name="MerchantID<%= r %>" value="<%= H(Line(n, "mid")) %>">
<input type="hidden" name="productid<%= r %>" value="<%= H(Line(n, "pid")) %>">
<%
  If IsNumeric(Line(n, "CF_FieldCount")) And Line(n, "CF_FieldCount") <> "" Then
    For k = 0 To CLng(Line(n, "CF_FieldCount")) - 1
%>
<input type="hidden" name="Products_<%= n %>_CF<%= k %>_Field" value="<%= H(Line(n, "CF_Field" & k & "Name")) %>">
<input type="hidden" name="Products_<%= n %>_CF<%= k %>_Value" value="<%= H(Line(n, "CF_Field" & k & "Value")) %>">
<%
    Next
  End If
Next
%>
<input type="hidden" name="ProductCount" value="<%= CartCount() %>">
<input type="hidden" name="MerchantID" value="<#MerchantID>">
<input type="hidden" name="Version" value="<#ProVersion>">
<input type="image" src="images/checkout.gif" alt="Checkout">
</form>
<% End If %>
