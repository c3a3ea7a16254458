<cfobject type="COM" action="create" class="QelZIP.ZIP" name="zip">
<cfset zip.ZipFile = ExpandPath("sample.zip")>
<cfset entries = zip.List()>
<cfif zip.IsError><cfoutput>List failed: #zip.ErrorReason#</cfoutput>
<cfelse><cfloop collection="#entries#" item="entry"><cfoutput>#entry.Name# #entry.Size#<br></cfoutput></cfloop></cfif>
